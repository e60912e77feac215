#!/usr/bin/env python3
"""The child-process check (scripts/check-child-processes.py) over small trees made here: a tree that
starts its children in src/platform passes; each way of starting one elsewhere is named."""
import pathlib

import tree_check

checker = pathlib.Path(__file__).resolve().parents[2] / 'scripts' / 'check-child-processes.py'

TREE = {
    'src/platform/child_process.cpp': '#include <QProcess>\npid_t p = ::fork();\nexecve(a, b, c);\n',
    'src/platform/terminal/terminal_session.cpp': 'const pid_t pid = ::forkpty(&m, nullptr, nullptr, &s);\n',
    'src/computeruse/helper/commands.cpp': 'const pid_t middle = fork();\nexecvp(argv[0], argv);\n',
    'src/git/runner.cpp': '#include <QProcessEnvironment>\nQProcessEnvironment e = QProcessEnvironment::systemEnvironment();\n'
    'ChildProcess child(command, out, err); // not a QProcess, nor fork()\n'
    'QLocale l = QLocale::system();\nClock &c = Clock::system();\nstd::string s = locale.system();\n',
}

# Each case adds one file (or replaces one) and names the fault the check must report.
CASES = [
    ('a QProcess in a service', 'src/git/runner.cpp', 'QProcess process;\n',
        'src/git/runner.cpp:1: uses QProcess'),
    ('the include alone', 'src/accounts/opener.cpp', '#include <QProcess>\n',
        'src/accounts/opener.cpp:1: uses QProcess'),
    ('a static start', 'src/ui/view.cpp', 'void f() {\n    QProcess::startDetached(u"xdg-open"_s, {});\n}\n',
        'src/ui/view.cpp:2: uses QProcess'),
    ('a pty outside platform', 'src/ui/terminal/session.cpp', 'pid_t pid = ::forkpty(&master, 0, 0, 0);\n',
        'src/ui/terminal/session.cpp:1: starts a process with forkpty()'),
    ('an exec', 'src/computeruse/run.cpp', 'execvp(argv[0], argv);\n',
        'src/computeruse/run.cpp:1: starts a process with execvp()'),
    ('a QProcess in the helper program', 'src/computeruse/helper/commands.cpp', 'QProcess process;\n',
        'src/computeruse/helper/commands.cpp:1: uses QProcess'),
    ('a shell line', 'src/app/open.cpp', 'std::system("xdg-open x");\n', 'src/app/open.cpp:1: starts a process with system()'),
]


tree_check.run(checker, TREE, CASES)
