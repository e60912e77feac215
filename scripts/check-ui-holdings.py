#!/usr/bin/env python3
"""Checks what src/ui may hold: QML, items, list models fed with values and pure view helpers. A C++
file under src/ui that starts a process or writes to the disk holds a service, which belongs below
the view model (src/platform, or the view-model feature that owns the state it feeds). The check
fails on such a file: one that starts a program (QProcess, ChildProcess, DetachedProcess, the
terminal launcher, fork, forkpty, an exec call, posix_spawn, popen, system) or writes to the disk
(StoreFile, SerialFileWriter, QSaveFile, a QFile opened for writing, QTemporaryFile, QTemporaryDir,
mkdtemp, mkstemp, an open() or fopen() for writing, a C++ output file stream, mkpath, mkdir, rmdir,
removeRecursively, QFile's remove, rename, copy, link and setPermissions). Opening a link or a
folder through the desktop (QDesktopServices) is a view's own job. What does not keep to this yet
is listed in scripts/ui-holding-exceptions.txt, one `file: what` a line (`what` as the check names
it); the check fails on a use that is neither allowed nor listed, and on a listed one that is gone,
so the list can only shrink. Comments do not count. Takes the repository's root as an optional
argument. Exit status 1 lists each fault found."""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import shrinking_list  # noqa: E402
import view_holdings  # noqa: E402

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
exceptions_file = root / 'scripts' / 'ui-holding-exceptions.txt'

listed = shrinking_list.read(exceptions_file)
found = set()
faults = []
for path in sorted((root / 'src' / 'ui').rglob('*')):
    if path.suffix not in ('.h', '.cpp'):
        continue
    name = path.relative_to(root).as_posix()
    for number, what, does in view_holdings.found(view_holdings.code_lines(path)):
        found.add((name, what))
        if (name, what) not in listed:
            faults.append(f'{name}:{number}: a view {does} ({what}); a service belongs below the view model '
                          f'(src/platform, or the view-model feature whose state it feeds)')
faults += shrinking_list.gone(listed, found, 'scripts/ui-holding-exceptions.txt', 'is no longer there')
shrinking_list.finish(faults, f'ui holdings: {len(found)} listed exceptions, no other process or disk write in src/ui')
