#!/usr/bin/env python3
"""`make run` starts the application through scripts/run-app.sh with the pinned CLIs it installed
into its own build folder on PATH, after the user's folders; without them the script says where
to put the CLIs. Run over a small build folder whose application prints the PATH it was given."""
import os
import pathlib
import stat
import subprocess
import sys
import tempfile

root = pathlib.Path(__file__).resolve().parents[2]
script = root / 'scripts' / 'run-app.sh'
failures = []


def check(name, condition, detail=''):
    if not condition:
        failures.append(f'{name}: {detail}')


def executable(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text)
    path.chmod(path.stat().st_mode | stat.S_IXUSR)


def run(build, *arguments):
    environment = dict(os.environ, PATH='/usr/bin:/bin')
    return subprocess.run([str(script), str(build), *arguments], capture_output=True, text=True,
                          env=environment, timeout=60)


# The commands `make run` would run: the CLIs go into the run's build folder and the application
# starts through the script that finds them.
dry = subprocess.run(['make', '-n', '-C', str(root), 'run'], capture_output=True, text=True, timeout=60)
check('make run installs the CLIs into its build folder', 'install-deps.sh build-release' in dry.stdout,
      dry.stdout)
check('make run starts the application through run-app.sh', 'scripts/run-app.sh build-release' in dry.stdout,
      dry.stdout)

with tempfile.TemporaryDirectory() as scratch:
    build = pathlib.Path(scratch) / 'build'
    executable(build / 'src' / 'app' / 'corvane', '#!/bin/sh\necho "PATH=$PATH"\necho "ARGS=$*"\n')

    without = run(build)
    check('without pinned CLIs the application still starts', without.returncode == 0, without.stderr)
    check('without pinned CLIs the PATH is the user\'s', 'PATH=/usr/bin:/bin\n' in without.stdout, without.stdout)
    check('without pinned CLIs it says where to put them', '~/.local/bin' in without.stderr, without.stderr)

    clis = build / 'agent-clis' / 'node_modules' / '.bin'
    for name in ('claude', 'codex'):
        executable(clis / name, '#!/bin/sh\n')
    found = run(build, '--flag')
    check('the pinned CLIs come after the user\'s PATH', f'PATH=/usr/bin:/bin:{clis}\n' in found.stdout, found.stdout)
    check('further arguments reach the application', 'ARGS=--flag\n' in found.stdout, found.stdout)
    check('it names the folder it added', str(clis) in found.stdout, found.stdout)

    missing = run(pathlib.Path(scratch) / 'nothing')
    check('a missing build says so', missing.returncode != 0 and 'make run' in missing.stderr, missing.stderr)

for failure in failures:
    print('FAIL', failure)
print('run-app:', 'ok' if not failures else f'{len(failures)} failed')
sys.exit(1 if failures else 0)
