#!/usr/bin/env bash
# Runs the suite (scripts/run-tests.sh) with every process's clock moved by DAYS days (negative
# moves it back), to find what depends on today's date: libfaketime moves the clock, and
# scripts/moved-clock/file_times.c moves the file times that processes read and set by the same
# offset, so that a file written now looks written now. A statically linked program (the pinned
# `codex`, a musl build) loads neither and keeps the real clock, so its rollouts are dated by it.
#
#   scripts/run-tests-moved-clock.sh DAYS [build folder] [jobs]
set -euo pipefail
days=${1:?usage: run-tests-moved-clock.sh DAYS [build folder] [jobs]}
build_dir=${2:-build}
jobs=${3:-$(nproc)}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

faketime_lib=$(ls /usr/lib/*/faketime/libfaketimeMT.so.1 2>/dev/null | head -n 1 || true)
if [ -z "$faketime_lib" ]; then
    "$here/scripts/install-deps.sh" >/dev/null
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends libfaketime
    faketime_lib=$(ls /usr/lib/*/faketime/libfaketimeMT.so.1 | head -n 1)
fi
shim="$build_dir/moved-clock/file_times.so"
mkdir -p "$(dirname "$shim")"
cc -shared -fPIC -O2 -Wall -Werror -o "$shim" "$here/scripts/moved-clock/file_times.c" -ldl

sign=+
[ "${days#-}" != "$days" ] && sign=
export LD_PRELOAD="$faketime_lib:$(cd "$(dirname "$shim")" && pwd)/file_times.so"
export FAKETIME="$sign${days}d"
export MOVED_CLOCK_OFFSET=$((days * 86400))
echo "run-tests-moved-clock: the clock reads $(date -u +%FT%TZ)"
exec "$here/scripts/run-tests.sh" "$build_dir" "$jobs"
