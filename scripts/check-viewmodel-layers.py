#!/usr/bin/env python3
"""Checks the folder graph of src/viewmodel: an edge a -> b is an `#include "viewmodel/b/..."` in a
file of folder a. Every edge must point down the folder order that src/viewmodel/README.md gives on
its line "Folder order (lowest first): ...", and every folder must be in that order. Prints the
edges with -v. Exit status 1 names each edge that points up (or the folders the order lacks)."""
import collections
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent.parent / 'src' / 'viewmodel'
include = re.compile(r'^\s*#\s*include\s+"viewmodel/([^/"]+)/([^"]+)"')

order_line = next((line for line in (root / 'README.md').read_text().splitlines()
                   if line.startswith('Folder order (lowest first):')), None)
if order_line is None:
    sys.exit('src/viewmodel/README.md has no line "Folder order (lowest first): ..."')
order = [name.strip(' `.') for name in order_line.split(':', 1)[1].split(',')]
rank = {name: position for position, name in enumerate(order)}

folders = sorted(path.name for path in root.iterdir() if path.is_dir())
faults = [f'folder {name}/ is not in the README\'s folder order' for name in folders if name not in rank]
faults += [f'the README\'s folder order names {name}/, which does not exist' for name in order
           if name not in folders]

edges = collections.defaultdict(list)
for folder in folders:
    for path in sorted((root / folder).rglob('*')):
        if path.suffix not in ('.h', '.cpp'):
            continue
        for line in path.read_text(errors='replace').splitlines():
            match = include.match(line)
            if match and match.group(1) != folder:
                edges[(folder, match.group(1))].append(f'{path.relative_to(root)} -> {match.group(2)}')

for (source, target), places in sorted(edges.items()):
    if '-v' in sys.argv:
        print(f'{source} -> {target} ({len(places)})')
    if source in rank and target in rank and rank[target] >= rank[source]:
        faults.append(f'{source}/ includes the later {target}/: ' + '; '.join(places))

for fault in faults:
    print(fault, file=sys.stderr)
if faults:
    sys.exit(1)
print(f'viewmodel layers: {len(edges)} folder edges, all down the order of {len(order)} folders')
