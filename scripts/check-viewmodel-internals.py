#!/usr/bin/env python3
"""Checks that the window's native helpers (every file under src/ outside src/viewmodel) reach
AppViewModel through its faces and its per-helper bundles, never through its internals: the
accessors that src/viewmodel/window/app_view_model.h declares between the comment that starts
"The window's internals" and the next `private:` (the wiring's and the tests' only). A call is
`.name(` or `->name(` on any receiver; for a name that another header under src/ also declares
(such as `state()`), only on a receiver named like a view model (viewModel, m_viewModel, vm, ...).
Takes the repository's root as an optional argument. Exit status 1 lists each call found."""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
header = root / 'src' / 'viewmodel' / 'window' / 'app_view_model.h'

names = []
inside = False
for line in header.read_text().splitlines():
    if "The window's internals" in line:
        inside = True
    elif inside and line.strip() == 'private:':
        break
    elif inside and not line.strip().startswith('//'):
        match = re.search(r'(\w+)\s*\([^)]*\)\s*(?:const\s*)?[{;]', line)
        if match:
            names.append(match.group(1))
if not names:
    sys.exit(f'{header.relative_to(root)}: no internals block ("The window\'s internals" ... private:) found')

sources = {path: path.read_text(errors='replace') for path in sorted((root / 'src').rglob('*'))
           if path.suffix in ('.h', '.cpp') and path != header}
shared = {name for name in names if any(re.search(r'[\w&*>]\s+' + name + r'\s*\(', text)
                                        for path, text in sources.items() if path.suffix == '.h')}


def calls(wanted, receiver):
    return re.compile(r'(' + receiver + r')\s*(?:\.|->)\s*(' + '|'.join(wanted) + r')\s*\(') if wanted else None


patterns = [calls([name for name in names if name not in shared], r'[\w)\]]+'),
            calls(sorted(shared), r'\b\w*(?:[vV]iew_?[mM]odel|\bvm)\w*(?:\(\))?')]
faults = []
for path, text in sources.items():
    if (root / 'src' / 'viewmodel') in path.parents:
        continue
    for number, line in enumerate(text.splitlines(), 1):
        for pattern in filter(None, patterns):
            for match in pattern.finditer(line):
                faults.append(f'{path.relative_to(root)}:{number}: {match.group(1)} reaches the internal '
                              f'AppViewModel::{match.group(2)}(); use a face or the helper\'s bundle')

for fault in faults:
    print(fault, file=sys.stderr)
if faults:
    sys.exit(1)
print(f'viewmodel internals: none of {len(names)} internal accessors is called outside src/viewmodel')
