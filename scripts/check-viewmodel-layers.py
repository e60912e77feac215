#!/usr/bin/env python3
"""Checks the folder graph of src/viewmodel and who may write a feature's state.

Layers: the order is the tree's own. Each folder of src/viewmodel is one layer, together with the
folders inside it (`sound/engine/` is the sound's); an edge a -> b is an `#include "viewmodel/b/..."`
in a file of a. The layers' graph has no cycle, so no two layers include each other, directly or
through others, and its order (lowest first: a layer comes after every layer it includes, ties by
name) is what the check prints with -v and what src/viewmodel/README.md lists.

Writers: a feature's state is a struct whose name ends in `State`, declared in a `*_state.h` file of
the feature's folder (its owner). Only the owner's folder holds it writable, so only code there can
change it; every other file reads it through the owner's `const` accessors. Under src/ (tests
excepted):
- a writable reference or pointer to a state (`SessionState &`, `RunTableState *`, not after
  `const`) appears only in the owner's folder;
- no function hands out a writable state: tests too drive a feature through its operations.

Layout: the table of the root README's "## Layout" section (rows whose first cell is a folder such as
`src/runs/`) names every folder under src/ and every folder under src/ui/ and src/viewmodel/, and no
folder that does not exist (deeper folders may have rows of their own).

Takes the repository's root as an optional argument. Prints the edges and the states with their
owners with -v. Exit status 1 names each fault."""
import collections
import pathlib
import re
import sys

arguments = [argument for argument in sys.argv[1:] if argument != '-v']
repository = pathlib.Path(arguments[0] if arguments else pathlib.Path(__file__).resolve().parent.parent)
root = repository / 'src' / 'viewmodel'
include = re.compile(r'^\s*#\s*include\s+"viewmodel/((?:[^/"]+/)*?[^/"]+)/([^/"]+)"')

def sources(folder):
    """The folder's own .h and .cpp files (not those of the folders inside it)."""
    return sorted(path for path in (root / folder).glob('*') if path.suffix in ('.h', '.cpp'))


folders = sorted({path.parent.relative_to(root).as_posix() for path in root.rglob('*')
                  if path.suffix in ('.h', '.cpp') and path.parent != root}
                 | {path.name for path in root.iterdir() if path.is_dir()})
faults = []


def layer(folder):
    """The layer a folder belongs to: its first part."""
    return folder.split('/', 1)[0]


def layout_rows():
    """The folders that the root README's layout table names, in its order."""
    readme = repository / 'README.md'
    lines = readme.read_text().splitlines() if readme.exists() else []
    start = next((number for number, line in enumerate(lines) if line.strip() == '## Layout'), None)
    if start is None:
        return None
    rows = []
    for line in lines[start + 1:]:
        if line.startswith('## '):
            break
        match = re.match(r'^\|\s*`(src/[^`]*?)/?`\s*\|', line)
        if match:
            rows.append(match.group(1))
    return rows


layout = layout_rows()
if layout is None:
    faults.append('README.md has no "## Layout" section')
else:
    source = repository / 'src'
    areas = [f'src/{path.name}' for path in sorted(source.iterdir()) if path.is_dir()]
    for parent in ('ui', 'viewmodel'):
        if (source / parent).is_dir():
            areas += [f'src/{parent}/{path.name}' for path in sorted((source / parent).iterdir()) if path.is_dir()]
    faults += [f'folder {name}/ is not in the README\'s layout table' for name in areas if name not in layout]
    faults += [f'the README\'s layout table names {name}/, which does not exist' for name in layout
               if not (repository / name).is_dir()]

edges = collections.defaultdict(list)
for folder in folders:
    for path in sources(folder):
        for line in path.read_text(errors='replace').splitlines():
            match = include.match(line)
            if match and layer(match.group(1)) != layer(folder):
                edges[(layer(folder), layer(match.group(1)))].append(f'{path.relative_to(root)} -> {match.group(2)}')

layers = sorted({layer(folder) for folder in folders})
below = collections.defaultdict(set)
for source, target in edges:
    below[source].add(target)
if '-v' in sys.argv:
    for (source, target), places in sorted(edges.items()):
        print(f'{source} -> {target} ({len(places)})')

# The order: each round takes the layers whose includes are all placed. What is left is on a cycle, or
# above one; each cycle is named once, by the edges that close it.
order, placed = [], set()
while True:
    ready = [name for name in layers if name not in placed and below[name] <= placed]
    if not ready:
        break
    order += ready
    placed |= set(ready)
left = [name for name in layers if name not in placed]
named = set()
for start in left:
    path, seen = [start], {start: 0}
    while True:
        step = next((target for target in sorted(below[path[-1]]) if target not in placed), None)
        if step is None:
            break
        if step in seen:
            cycle = path[seen[step]:] + [step]
            key = frozenset(cycle)
            if key not in named:
                named.add(key)
                places = '; '.join(edges[(a, b)][0] for a, b in zip(cycle, cycle[1:]))
                words = (f'{cycle[0]}/ and {cycle[1]}/ include each other' if len(cycle) == 3
                         else ' -> '.join(f'{name}/' for name in cycle) + ' include each other in a ring')
                faults.append(f'{words}: {places}')
            break
        seen[step] = len(path)
        path.append(step)
if '-v' in sys.argv:
    print('order (lowest first): ' + ', '.join(order + left))


def code_of(path):
    """The file's lines without // comments (a state's name in a comment is no write)."""
    return [line.split('//', 1)[0] for line in path.read_text(errors='replace').splitlines()]


# The states and their owners.
owners = {}
for folder in folders:
    for path in sorted((root / folder).glob('*_state.h')):
        for line in code_of(path):
            for name in re.findall(r'^\s*struct\s+(\w+State)\b(?!\s*;)', line):
                if name in owners and owners[name] != folder:
                    faults.append(f'{name} is declared in {owners[name]}/ and in {folder}/')
                owners[name] = folder
if '-v' in sys.argv:
    for name, folder in sorted(owners.items()):
        print(f'{name}: written in {folder}/ only')

if owners:
    names = '|'.join(sorted(owners))
    writable = re.compile(r'(?<![\w:])(?<!const )(' + names + r')\s*[&*]')
    handed_out = re.compile(r'(?<!const )\b(' + names + r')\s*&\s*(\w+)\s*\(')
    for path in sorted((repository / 'src').rglob('*')):
        if path.suffix not in ('.h', '.cpp'):
            continue
        relative = path.relative_to(repository)
        folder = path.parent.relative_to(root).as_posix() if root in path.parents else None
        for number, line in enumerate(code_of(path), 1):
            place = f'{relative}:{number}'
            for match in writable.finditer(line):
                if owners[match.group(1)] != folder:
                    faults.append(f'{place}: a writable {match.group(1)} outside {owners[match.group(1)]}/')
            for match in handed_out.finditer(line):
                if owners[match.group(1)] == folder:
                    faults.append(f'{place}: {match.group(2)}() hands out a writable {match.group(1)}')

for fault in faults:
    print(fault, file=sys.stderr)
if faults:
    sys.exit(1)
print(f'viewmodel layers: {len(edges)} edges between {len(layers)} layers, none on a cycle; '
      f'{len(owners)} states, each written in its owner\'s folder only; '
      f'{len(layout)} folders in the README\'s layout table, as the tree has them')
