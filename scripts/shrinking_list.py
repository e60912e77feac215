"""What the source checks with a list of exceptions share: the list, one `file: what` a line that can
only shrink (a listed entry that is gone is a fault too), and the end of a check."""
import sys


def read(path):
    """The (file, what) entries of an exceptions list; blank lines and # comments are left out."""
    listed = set()
    if path.exists():
        for line in path.read_text().splitlines():
            line = line.strip()
            if line and not line.startswith('#'):
                file, _, what = line.partition(': ')
                listed.add((file, what))
    return listed


def gone(listed, found, list_name, what_is_gone):
    """A fault for every listed entry that the check did not find."""
    return [f'{list_name}: {file}: {what} {what_is_gone}; remove the line' for file, what in sorted(listed - found)]


def finish(faults, summary):
    """Prints the faults and exits 1, or prints the summary."""
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        sys.exit(1)
    print(summary)
