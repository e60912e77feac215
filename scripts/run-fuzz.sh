#!/usr/bin/env bash
# Runs every fuzz target of a `make fuzz` build for the given number of seconds each, starting from
# its seed corpus and the inputs found before. The corpus grows in <build>/fuzz-corpus/<target>; an
# input that crashes a target or trips a sanitizer is written to fuzz/reproducers/<target>/, where
# `make test` replays it from then on. Exit status 1 when any target found something.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${1:-build-fuzz}
seconds=${2:-60}
status=0
for binary in "$build_dir"/fuzz/*_fuzz; do
    [ -x "$binary" ] || continue
    target=$(basename "$binary" _fuzz)
    corpus="$build_dir/fuzz-corpus/$target"
    reproducers="$here/fuzz/reproducers/$target"
    mkdir -p "$corpus" "$reproducers"
    echo "== $target: ${seconds}s"
    if ! ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} "$binary" -max_total_time="$seconds" -max_len=65536 \
        -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$reproducers/" \
        "$corpus" "$here/fuzz/seeds/$target" 2>"$build_dir/fuzz-$target.log"; then
        echo "   finding: see $build_dir/fuzz-$target.log and $reproducers/"
        status=1
    fi
    grep -E "^stat::number_of_executed_units|^stat::new_units_added" "$build_dir/fuzz-$target.log" | sed 's/^/   /' || true
done
exit $status
