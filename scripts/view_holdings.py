"""What a view may not do, as the checks over src/ui find it in C++ code: start a program or write to
the disk. Each rule is a name (as the checks and their exceptions lists name it), a pattern and what it
does; comments are left out of the lines first."""
import re

PROCESS = [
    ('QProcess', re.compile(r'\bQProcess\b(?!Environment)')),
    ('ChildProcess', re.compile(r'\bChildProcess\b')),
    ('DetachedProcess', re.compile(r'\bDetachedProcess\b')),
    ('TerminalLauncher', re.compile(r'\bTerminalLauncher\b')),
    ('a process start', re.compile(r'(?:^|[^\w.>:])(?:std::|::)?(?:fork|vfork|forkpty|posix_spawnp?|execve|execvpe?|'
                                   r'execv|execle?|execlp|popen|system)\s*\(')),
]
DISK = [
    ('StoreFile', re.compile(r'\bStoreFile::')),
    ('SerialFileWriter', re.compile(r'\bSerialFileWriter\b')),
    ('QSaveFile', re.compile(r'\bQSaveFile\b')),
    ('QTemporaryFile', re.compile(r'\bQTemporaryFile\b')),
    ('QTemporaryDir', re.compile(r'\bQTemporaryDir\b')),
    ('mkdtemp', re.compile(r'\bmk[ds]temp\s*\(')),
    ('an open for writing', re.compile(r'(?:^|[^\w.>])(?:::)?(?:open|openat|creat)\s*\([^;]*\bO_(?:WRONLY|RDWR|CREAT)\b')),
    ('fopen', re.compile(r'\bfopen\s*\(')),
    ('ofstream', re.compile(r'\bstd::(?:ofstream|fstream)\b')),
    ('mkpath', re.compile(r'[.>]mkpath\s*\(')),
    ('mkdir', re.compile(r'(?:[.>]|::)mkdir\s*\(')),
    ('rmdir', re.compile(r'(?:[.>]|::)rmdir\s*\(')),
    ('removeRecursively', re.compile(r'\bremoveRecursively\s*\(')),
    ('QFile change', re.compile(r'\bQFile::(?:remove|rename|copy|link|setPermissions|resize|moveToTrash)\s*\(')),
]
qfile_variable = re.compile(r'\bQFile\s+(\w+)\s*[({;]')
writing = r'\.open\s*\([^;]*\b(?:WriteOnly|ReadWrite|Append|Truncate)\b'
comment = re.compile(r'//.*$')


def code_lines(path):
    """The file's lines with their // comments left out."""
    return [comment.sub('', line) for line in path.read_text(errors='replace').splitlines()]


def found(lines):
    """Every (line number, what, does) of a file's lines that starts a program or writes to the disk."""
    files = {match.group(1) for line in lines for match in qfile_variable.finditer(line)}
    file_write = re.compile(r'(?:\bQFile\s*\([^;]*\)|\b(?:' + '|'.join(map(re.escape, sorted(files))) + r')\b)' + writing
                            if files else r'\bQFile\s*\([^;]*\)' + writing)
    rules = [(what, pattern, 'starts a process') for what, pattern in PROCESS]
    rules += [(what, pattern, 'writes to the disk') for what, pattern in DISK]
    rules.append(('QFile write', file_write, 'writes to the disk'))
    return [(number, what, does) for number, code in enumerate(lines, 1)
            for what, pattern, does in rules if pattern.search(code)]
