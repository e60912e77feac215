#!/usr/bin/env bash
# Runs every test under a private D-Bus session and an Xvfb display, so GUI tests, notifications and
# the keychain have what they need without touching the user's desktop session. CORVANE_TEST_LABELS,
# when set, names the test binaries to run (space-separated ctest labels, e.g. "storage_test
# gitdiff_test"); otherwise every test runs.
set -euo pipefail
build_dir=${1:-build}
jobs=${2:-$(nproc)}

run_ctest() {
    local select=()
    if [ -n "${CORVANE_TEST_LABELS:-}" ]; then
        select=(-L "^($(echo "$CORVANE_TEST_LABELS" | xargs | tr ' ' '|'))\$")
    fi
    # The window tests share one display: one whose key or click went to another test's window
    # while the machine is loaded runs again; a test fails when it fails three times.
    exec ctest --test-dir "$build_dir" --output-on-failure --timeout "${CORVANE_TEST_TIMEOUT:-300}" -j "$jobs" \
        --repeat "${CORVANE_TEST_REPEAT:-until-pass:3}" "${select[@]}"
}

# -noreset: the display must not reset whenever its last client leaves, or a test that connects
# during the reset cannot start.
if [ "${CORVANE_TEST_SESSION:-}" != 1 ]; then
    export CORVANE_TEST_SESSION=1
    exec dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp -noreset" "$0" "$build_dir" "$jobs"
fi
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-xcb}
run_ctest
