#!/usr/bin/env python3
"""Checks that every child process starts in src/platform: ChildProcess for a child the application
waits for (which ends with the application however it ends), its pty sibling TerminalSession for the
terminal dock's shell, DetachedProcess for a program meant to outlive the application. A C++ file
under src/ outside src/platform fails when it uses QProcess (QProcessEnvironment, a set of
variables, is fine) or starts a program itself (fork, vfork, forkpty, posix_spawn, an exec call,
popen, system). Comments do not count. Two places start programs of their own and are not the
application: the computer-use helper program (src/computeruse/helper/, its own executable, which
links nothing of the application), and the helper mode's hand-off to it (an exec of the process
itself, no child); QProcess is refused there too. Takes the repository's root as an optional argument. Exit
status 1 lists each fault found."""
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import shrinking_list  # noqa: E402

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)

qprocess = re.compile(r'\bQProcess\b(?!Environment)')
# A call of its own, not a member or another namespace's function (Clock::system(), locale.system()).
start = re.compile(r'(?:^|[^\w.>:])(?:std::|::)?(fork|vfork|forkpty|posix_spawnp?|execve|execvpe?|execv|execle?|execlp|'
                   r'popen|system)\s*\(')
comment = re.compile(r'//.*$')
OWN_PROGRAMS = ('src/computeruse/helper/', 'src/computeruse/computer_use_helper.cpp')

faults = []
source = root / 'src'
for path in sorted(source.rglob('*')):
    if path.suffix not in ('.h', '.cpp') or (source / 'platform') in path.parents:
        continue
    name = path.relative_to(root).as_posix()
    for number, line in enumerate(path.read_text(errors='replace').splitlines(), 1):
        code = comment.sub('', line)
        if qprocess.search(code):
            faults.append(f'{name}:{number}: uses QProcess; start children through platform/ChildProcess '
                          f'(or DetachedProcess for a program that outlives the application)')
        match = None if name.startswith(OWN_PROGRAMS) else start.search(code)
        if match:
            faults.append(f'{name}:{number}: starts a process with {match.group(1)}(); start children through '
                          f'platform/ChildProcess (or DetachedProcess, or the terminal\'s TerminalSession)')

shrinking_list.finish(faults, 'child processes: every one starts in src/platform')
