#!/usr/bin/env bash
# Runs every test under a private D-Bus session and an Xvfb display, so GUI tests, notifications and
# the keychain have what they need without touching the user's desktop session. CORVANE_TEST_LABELS,
# when set, names the test binaries to run (space-separated ctest labels, e.g. "storage_test
# gitdiff_test"); otherwise every test runs. CORVANE_TEST_TIMEOUT, when set, is each test's time-out in
# seconds (300 otherwise). CORVANE_TEST_TMPDIR, when set, names the folder (made when missing) that
# every scratch folder of the run lies in, the tests' homes among them, instead of TMPDIR or /tmp:
# no test may depend on the names of the folders above its scratch, so the suite must pass under a
# folder whose name holds spaces, non-ASCII letters or the letters that a test searches for, e.g.
# CORVANE_TEST_TMPDIR="/tmp/Corvane tëst ph" scripts/run-tests.sh build 6.
set -euo pipefail
build_dir=${1:-build}
jobs=${2:-$(nproc)}
# The run's scratch parent: CORVANE_TEST_TMPDIR, else TMPDIR. It becomes TMPDIR inside the test
# session only: xvfb-run keeps the display's cookie in a folder of TMPDIR and hands it to Xvfb
# unquoted, so a parent whose name holds a space would leave the display unreachable.
scratch_parent=${CORVANE_TEST_TMPDIR:-${TMPDIR:-/tmp}}
mkdir -p "$scratch_parent"
CORVANE_TEST_TMPDIR=$(cd "$scratch_parent" && pwd)
export CORVANE_TEST_TMPDIR

run_ctest() {
    local labels=""
    if [ -n "${CORVANE_TEST_LABELS:-}" ]; then
        labels=$(echo "$CORVANE_TEST_LABELS" | xargs | tr ' ' '|')
    fi
    local all=(--test-dir "$build_dir" --output-on-failure --timeout "${CORVANE_TEST_TIMEOUT:-300}" -j "$jobs")
    # Every test must pass at its first run: one that fails there fails the suite, and ctest names
    # it. A test whose failures come from outside the project alone carries the label
    # retried_<binary> (RETRIED_TESTS in tests/, with the cause beside it): those run on their own
    # afterwards, each up to three times until it passes. The log ends by saying how the run went.
    local status=0
    local first=(-LE '^retried_') retried=(-L '^retried_')
    if [ -n "$labels" ]; then
        first=(-L "^($labels)\$" -LE '^retried_')
        retried=(-L "^retried_($labels)\$")
    fi
    ctest "${all[@]}" "${first[@]}" || status=$?
    ctest "${all[@]}" "${retried[@]}" --no-tests=ignore --repeat until-pass:3 || status=$?
    if [ "$status" = 0 ]; then
        echo "run-tests: every test passed"
    else
        echo "run-tests: the tests named above failed" >&2
    fi
    return "$status"
}

# The accessibility bus and its registry start on demand, and on a loaded machine their start can
# outlast the first request of a test's application, which Qt's accessibility bridge does not make
# again: the application would then stay off the bus. They are started once, before any test.
start_accessibility_bus() {
    local address
    address=$(dbus-send --session --print-reply=literal --reply-timeout=120000 --dest=org.a11y.Bus \
        /org/a11y/bus org.a11y.Bus.GetAddress 2>/dev/null | xargs) || return 0
    [ -n "$address" ] || return 0
    dbus-send --bus="$address" --print-reply --reply-timeout=120000 --dest=org.a11y.atspi.Registry \
        /org/a11y/atspi/accessible/root org.a11y.atspi.Accessible.GetChildren >/dev/null 2>&1 || true
}

# -noreset: the display must not reset whenever its last client leaves, or a test that connects
# during the reset cannot start.
if [ "${CORVANE_TEST_SESSION:-}" != 1 ]; then
    export CORVANE_TEST_SESSION=1
    # The accessibility bus that the session bus starts on demand puts its socket in
    # XDG_RUNTIME_DIR, or else at one path in the user's home: every test session of the user on
    # the machine would share one accessibility bus and registry, each test reading the trees of
    # every other session's windows, and a session that ends would take the bus from the others.
    # This session has a folder of its own.
    runtime_dir=$(mktemp -d "$CORVANE_TEST_TMPDIR/corvane-test-runtime.XXXXXX")
    trap 'rm -rf "$runtime_dir"' EXIT
    export XDG_RUNTIME_DIR=$runtime_dir
    session_status=0
    TMPDIR=/tmp dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp -noreset" "$0" "$build_dir" \
        "$jobs" || session_status=$?
    exit "$session_status"
fi
export TMPDIR=$CORVANE_TEST_TMPDIR
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-xcb}
# Each GUI test starts a display of its own (tests/support/own_display.h): no test's keys, focus or
# windows reach another's.
export CORVANE_TEST_OWN_DISPLAY=${CORVANE_TEST_OWN_DISPLAY:-1}
start_accessibility_bus
run_ctest
