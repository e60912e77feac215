#!/usr/bin/env python3
"""Checks that no C++ file chains a continuation onto a QFuture (`.then(`, `.onFailed(`,
`.onCanceled(`) under src/, tests/, bench/ or fuzz/. Qt 6.4 runs such a continuation twice when the
future finishes on another thread just as the continuation is attached, the second time with its
promise already taken, and the process ends in `QFutureInterfaceBase::reportStarted`: results come
back through model/when_ready.h (`whenReady`, `thenWithin`, `whenFinished`) instead. Comments and
string literals (a page's script in a raw string) do not count. Takes the repository's root as an
optional argument. Exit status 1 lists each fault found."""
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import shrinking_list  # noqa: E402

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)

continuation = re.compile(r'\.\s*(then|onFailed|onCanceled)\s*\(')
# What is not code: comments, raw strings, strings and character literals, in the order the
# compiler meets them.
not_code = re.compile(r'//[^\n]*|/\*.*?\*/|R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)


def blanked(match):
    """The text with everything but its line breaks taken out, so that lines keep their numbers."""
    return re.sub(r'[^\n]', ' ', match.group(0))


faults = []
for folder in ('src', 'tests', 'bench', 'fuzz'):
    for path in sorted((root / folder).rglob('*')):
        if path.suffix not in ('.h', '.cpp'):
            continue
        code = not_code.sub(blanked, path.read_text(errors='replace'))
        for number, line in enumerate(code.splitlines(), 1):
            match = continuation.search(line)
            if match:
                faults.append(f'{path.relative_to(root).as_posix()}:{number}: chains .{match.group(1)}() onto a future; '
                              f'hand the result over with whenReady, thenWithin or whenFinished (model/when_ready.h)')

shrinking_list.finish(faults, 'future continuations: every result comes back through a watcher')
