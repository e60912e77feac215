"""Runs a source check over small trees: the clean tree must pass, and each case (one file added or
replaced) must fail with its fault named on the check's error output. Exits with the test's status."""
import pathlib
import subprocess
import sys
import tempfile


def run(checker, tree, cases):
    def check(files):
        with tempfile.TemporaryDirectory() as folder:
            for name, text in files.items():
                path = pathlib.Path(folder) / name
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_text(text)
            return subprocess.run([sys.executable, str(checker), folder], capture_output=True, text=True)

    failures = []
    clean = check(tree)
    if clean.returncode != 0:
        failures.append(f'the clean tree fails: {clean.stderr.strip()}')
    for name, path, text, fault in cases:
        result = check({**tree, path: text})
        if result.returncode != 1 or fault not in result.stderr:
            failures.append(f'{name}: exit {result.returncode}, expected "{fault}" in: {result.stderr.strip()}')
    for failure in failures:
        print(failure, file=sys.stderr)
    sys.exit(1 if failures else 0)
