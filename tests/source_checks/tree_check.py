"""Runs a source check over small trees made in a temporary folder, for the checks' own tests: the
clean tree must pass, and each case (one file added or replaced, or left out with None) must fail
with its fault named in the check's standard error."""
import pathlib
import subprocess
import sys
import tempfile


def check(checker, files):
    with tempfile.TemporaryDirectory() as folder:
        for name, text in files.items():
            if text is None:
                continue
            path = pathlib.Path(folder) / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        return subprocess.run([sys.executable, str(checker), folder], capture_output=True, text=True)


def run(checker, tree, cases):
    """Cases are (name, file, text, fault), or (name, {file: text}, fault) for several files; exits 1
    listing each case the check got wrong."""
    failures = []
    clean = check(checker, tree)
    if clean.returncode != 0:
        failures.append(f'the clean tree fails: {clean.stderr.strip()}')
    for name, *files, fault in cases:
        result = check(checker, {**tree, **(files[0] if len(files) == 1 else {files[0]: files[1]})})
        if result.returncode != 1 or fault not in result.stderr:
            failures.append(f'{name}: exit {result.returncode}, expected "{fault}" in: {result.stderr.strip()}')
    for failure in failures:
        print(failure, file=sys.stderr)
    sys.exit(1 if failures else 0)
