#!/usr/bin/env python3
"""Checks that no QML file under src/ creates view-model state. A QML file may instantiate a C++
type registered for QML (QML_ELEMENT or QML_NAMED_ELEMENT, also through QML_FOREIGN, not
QML_UNCREATABLE or QML_SINGLETON) only when the type is an item (a QQuickItem, whatever it derives
from on the way), a list model (a QAbstractItemModel: the views feed such models with values), or a
pure view helper named in
scripts/qml-view-helpers.txt (geometry, motion and picture helpers that keep no state of the window,
call no feature and touch no disk). The state a view binds to is made in C++ by its owner (a
feature of the view model, the window's parts, a pane's parts) and handed to the view. What does
not keep to this yet is listed in scripts/qml-state-exceptions.txt, one `file: Type` a line; the
check fails on an instantiation that is neither allowed nor listed, on a listed one that is gone
(so the list can only shrink) and on a named helper that is no such type any more. Comments do not
count. Takes the repository's root as an optional argument. Exit status 1 lists each fault found."""
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import cpp_classes  # noqa: E402
import shrinking_list  # noqa: E402

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
helpers_file = root / 'scripts' / 'qml-view-helpers.txt'
exceptions_file = root / 'scripts' / 'qml-state-exceptions.txt'

ITEMS = {'QQuickItem'}
MODELS = {'QAbstractItemModel'}

foreign_block = re.compile(r'\{([^{}]*\bQML_FOREIGN\s*\(\s*(?:\w+::)*(\w+)\s*\)[^{}]*)\}')
named_element = re.compile(r'\bQML_NAMED_ELEMENT\s*\(\s*(\w+)\s*\)')
not_creatable = re.compile(r'\bQML_(?:UNCREATABLE|SINGLETON|ANONYMOUS|INTERFACE)\b')

# Every class of src/ with its bases, and the QML names of the creatable ones.
bases = dict(cpp_classes.QT_BASES)
creatable = {}  # QML name -> C++ class
for header in sorted((root / 'src').rglob('*.h')):
    text = cpp_classes.uncommented(header.read_text(errors='replace'))
    for found_class in cpp_classes.classes(text):
        bases[found_class.name] = found_class.bases
        if not_creatable.search(found_class.body):
            continue
        if named := named_element.search(found_class.body):
            creatable[named.group(1)] = found_class.name
        elif re.search(r'\bQML_ELEMENT\b', found_class.body):
            creatable[found_class.name] = found_class.name
    # A type registered through a foreign declaration: QML creates the class it names.
    for block in foreign_block.finditer(text):
        body, target = block.group(1), block.group(2)
        if not_creatable.search(body):
            continue
        named = named_element.search(body)
        creatable[named.group(1) if named else target] = target


def reaches(name, targets):
    return cpp_classes.reaches(bases, name, targets)


helpers = set()
faults = []
if helpers_file.exists():
    for number, line in enumerate(helpers_file.read_text().splitlines(), 1):
        line = line.split('#', 1)[0].strip()
        if not line:
            continue
        helpers.add(line)
        if line not in creatable:
            faults.append(f'scripts/qml-view-helpers.txt:{number}: {line} is no C++ type that QML can create; '
                          'remove the line')

listed = shrinking_list.read(exceptions_file)
found = set()
instantiation = re.compile(r'(?<![\w.])([A-Z]\w*)\s*\{')
for path in sorted((root / 'src').rglob('*.qml')):
    name = path.relative_to(root).as_posix()
    for number, code in enumerate(cpp_classes.uncommented(path.read_text(errors='replace')).splitlines(), 1):
        for match in instantiation.finditer(code):
            qml_type = match.group(1)
            cpp = creatable.get(qml_type)
            if cpp is None or reaches(cpp, ITEMS) or reaches(cpp, MODELS) or qml_type in helpers:
                continue
            found.add((name, qml_type))
            if (name, qml_type) not in listed:
                faults.append(f'{name}:{number}: the view creates {qml_type}, which is neither an item, a list '
                              'model nor a listed view helper; its owner makes it in C++ and hands it to the view')
faults += shrinking_list.gone(listed, found, 'scripts/qml-state-exceptions.txt', 'is no longer created there')
shrinking_list.finish(faults, f'qml state: {len(helpers)} view helpers, {len(found)} listed exceptions, '
                              'no other C++ state made by QML')
