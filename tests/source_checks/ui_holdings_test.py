#!/usr/bin/env python3
"""The views' holdings check (scripts/check-ui-holdings.py) over small trees made here: a tree whose
views start no process and write nothing, or do only what is listed, passes; each way of breaking
it is named."""
import pathlib

import tree_check

checker = pathlib.Path(__file__).resolve().parents[2] / 'scripts' / 'check-ui-holdings.py'

EXCEPTIONS = '# comment\nsrc/ui/drop/receiver.cpp: StoreFile\n'
TREE = {
    'scripts/ui-holding-exceptions.txt': EXCEPTIONS,
    'src/ui/drop/receiver.cpp': 'const auto written = StoreFile::write(path, data);\n',
    # What a view may do: read a file, fill a buffer, paint, open a link, keep a process's variables.
    'src/ui/shell/view.cpp': 'QFile file(path);\nfile.open(QIODevice::ReadOnly);\nQBuffer buffer;\n'
    'buffer.open(QIODevice::WriteOnly);\npainter.save();\nQDesktopServices::openUrl(url);\n'
    'QProcessEnvironment e;\nm_rows.remove(row);\nClock &c = Clock::system(); // not StoreFile::write\n',
    'src/platform/store.cpp': 'StoreFile::write(path, data);\nQProcess process;\n',
}

# Each case adds one file (or replaces one) and names the fault the check must report.
CASES = [
    ('a process in a view', 'src/ui/terminal/session.cpp', '#include <QProcess>\n',
        'src/ui/terminal/session.cpp:1: a view starts a process (QProcess)'),
    ('a child through the platform', 'src/ui/computeruse/run.cpp', 'x;\nChildProcess child(command, out, err);\n',
        'src/ui/computeruse/run.cpp:2: a view starts a process (ChildProcess)'),
    ('a pty in a view', 'src/ui/terminal/pty.cpp', 'const pid_t pid = ::forkpty(&master, 0, 0, &size);\n',
        'src/ui/terminal/pty.cpp:1: a view starts a process (a process start)'),
    ('a QFile written', 'src/ui/shell/view.cpp', 'QFile out(path);\nout.open(QIODevice::WriteOnly | QIODevice::Truncate);\n',
        'src/ui/shell/view.cpp:2: a view writes to the disk (QFile write)'),
    ('a temporary folder', 'src/ui/computeruse/images.cpp', 'if (!mkdtemp(pattern.data()))\n',
        'src/ui/computeruse/images.cpp:1: a view writes to the disk (mkdtemp)'),
    ('a folder made', 'src/ui/skills/folders.cpp', 'return QDir().mkpath(folder);\n',
        'src/ui/skills/folders.cpp:1: a view writes to the disk (mkpath)'),
    ('a file removed', 'src/ui/skills/cleanup.cpp', 'QFile::remove(path);\n',
        'src/ui/skills/cleanup.cpp:1: a view writes to the disk (QFile change)'),
    ('a listed write that went', 'src/ui/drop/receiver.cpp', 'void receive();\n',
        'src/ui/drop/receiver.cpp: StoreFile is no longer there'),
    ('an exception for another file', 'src/ui/drop/other.cpp', 'StoreFile::write(path, data);\n',
        'src/ui/drop/other.cpp:1: a view writes to the disk (StoreFile)'),
]


tree_check.run(checker, TREE, CASES)
