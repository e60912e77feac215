#!/usr/bin/env python3
"""Checks what a view may include. A C++ file under src/ui includes Qt's and the standard library's
headers (<...>) and, of the project, only the views (ui/), the view model (viewmodel/), the model's
value types (model/), the message markdown that every view draws with (markdown/), the process's
one clock (platform/clock.h), which every delay and period of the system is scheduled on, a view's
as the view model's, so that tests run them in virtual time, and the process's one declaration of
the user's preferences (platform/preferences.h): everything else reaches the views through the view
model. The includes that do not keep to this yet are listed
in scripts/ui-include-exceptions.txt, one `file: header` a line; the check fails on an include that
is neither allowed nor listed, and on a listed one that is no longer there, so the list can only
shrink. Takes the repository's root as an optional argument. Exit status 1 lists each fault found."""
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import shrinking_list  # noqa: E402

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
ALLOWED = ('ui/', 'viewmodel/', 'model/', 'markdown/')
ALLOWED_HEADERS = {'platform/clock.h', 'platform/preferences.h'}
exceptions_file = root / 'scripts' / 'ui-include-exceptions.txt'

listed = shrinking_list.read(exceptions_file)

include = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
found = set()
faults = []
for path in sorted((root / 'src' / 'ui').rglob('*')):
    if path.suffix not in ('.h', '.cpp'):
        continue
    name = path.relative_to(root).as_posix()
    for number, line in enumerate(path.read_text(errors='replace').splitlines(), 1):
        match = include.match(line)
        if not match:
            continue
        header = match.group(1)
        if header.startswith(ALLOWED) or header in ALLOWED_HEADERS or '/' not in header:
            continue
        found.add((name, header))
        if (name, header) not in listed:
            faults.append(f'{name}:{number}: a view includes "{header}"; take what it shows from the view model '
                          f'(a view may include {", ".join(ALLOWED + tuple(sorted(ALLOWED_HEADERS)))})')
faults += shrinking_list.gone(listed, found, 'scripts/ui-include-exceptions.txt', 'is no longer included')
shrinking_list.finish(faults, f'ui includes: {len(found)} listed exceptions, nothing else below the view model')
