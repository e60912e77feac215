#!/usr/bin/env bash
# Runs every benchmark binary of a release build; the corpus comes from CORVANE_BENCH_CORPUS or is
# generated into a temporary folder by the benchmarks themselves.
set -euo pipefail
bench_dir=${1:-build-bench}
status=0
# The window benchmarks draw frames: without a display they get a private Xvfb one.
runner=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    runner=(xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp -noreset")
fi
for binary in "$bench_dir"/bench/*_bench; do
    [ -x "$binary" ] || continue
    echo "== $(basename "$binary")"
    "${runner[@]}" "$binary" --benchmark_counters_tabular=true || status=1
done
exit $status
