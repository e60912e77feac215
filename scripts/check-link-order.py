#!/usr/bin/env python3
"""Checks the links between the libraries under src/ against the areas' stated order.

Order: src/CMakeLists.txt lists the areas from the lowest to the highest (`set(CORVANE_AREAS ...)`),
and the root README.md states the same list in its "## Layout" section (the parenthesised list
after "in the order of `src/CMakeLists.txt`"); the two must agree.

Links: every target defined in a CMakeLists.txt under src/ (corvane_add_library, add_library,
add_executable, qt_add_executable; a QML module's plugin target beside its library) belongs to the
area of the folder under src/ it is defined in. A link (corvane_add_library's LIBS or
target_link_libraries) from a target of one area to a target of an area listed later is a fault;
links inside an area and to targets defined outside src/ are not checked.

Takes the repository's root as an optional argument. Prints every link between areas with -v. Exit
status 1 names each fault."""
import pathlib
import re
import sys

arguments = [argument for argument in sys.argv[1:] if argument != '-v']
verbose = '-v' in sys.argv[1:]
repository = pathlib.Path(arguments[0] if arguments else pathlib.Path(__file__).resolve().parent.parent)
source = repository / 'src'

call = re.compile(r'\b(\w+)\s*\(([^()]*)\)', re.S)


def calls(path):
    text = '\n'.join(line.split('#', 1)[0] for line in path.read_text().splitlines())
    for match in call.finditer(text):
        yield match.group(1).lower(), match.group(2).split()


faults = []
areas = next((words[1:] for name, words in calls(source / 'CMakeLists.txt')
              if name == 'set' and words and words[0] == 'CORVANE_AREAS'), None)
if not areas:
    sys.exit('src/CMakeLists.txt sets no CORVANE_AREAS')
rank = {area: position for position, area in enumerate(areas)}

readme = (repository / 'README.md').read_text()
stated = re.search(r'in the order of `src/CMakeLists\.txt`\s*\(([^)]*)\)', readme)
if stated is None:
    faults.append('README.md states no order ("in the order of `src/CMakeLists.txt` (...)")')
else:
    readme_order = re.findall(r'`([^`]+)`', stated.group(1))
    if readme_order != areas:
        faults.append(f"README.md states the order {', '.join(readme_order)}, "
                      f"src/CMakeLists.txt has {', '.join(areas)}")

owner = {}
links = []
for path in sorted(source.rglob('CMakeLists.txt')):
    relative = path.relative_to(source)
    if len(relative.parts) < 2:
        continue
    area = relative.parts[0]
    if area not in rank:
        faults.append(f'src/{area}/ holds a CMakeLists.txt but is not in CORVANE_AREAS')
        continue
    for name, words in calls(path):
        if not words:
            continue
        if name == 'corvane_add_library':
            target = 'corvane_' + words[0]
            owner[target] = (area, relative)
            if 'LIBS' in words:
                libs = words[words.index('LIBS') + 1:]
                libs = libs[:libs.index('SOURCES')] if 'SOURCES' in libs else libs
                links += [(target, lib, relative) for lib in libs]
        elif name in ('add_library', 'add_executable', 'qt_add_executable'):
            owner[words[0]] = (area, relative)
        elif name in ('corvane_add_qml_module', 'qt_add_qml_module'):
            owner[words[0] + 'plugin'] = (area, relative)
        elif name == 'target_link_libraries':
            links += [(words[0], lib, relative) for lib in words[1:]
                      if lib not in ('PUBLIC', 'PRIVATE', 'INTERFACE')]

for target, lib, relative in links:
    if target not in owner or lib not in owner:
        continue
    from_area, to_area = owner[target][0], owner[lib][0]
    if from_area == to_area:
        continue
    if verbose:
        print(f'{from_area} -> {to_area}: {target} links {lib} (src/{relative})')
    if rank[to_area] > rank[from_area]:
        faults.append(f'{target} (src/{from_area}/) links {lib} (src/{to_area}/), an area listed later '
                      f'(src/{relative})')

for fault in faults:
    print(fault, file=sys.stderr)
sys.exit(1 if faults else 0)
