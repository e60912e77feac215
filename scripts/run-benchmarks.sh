#!/usr/bin/env bash
# Runs every benchmark binary of a release build; the corpus comes from CORVANE_BENCH_CORPUS or is
# generated into a temporary folder by the benchmarks themselves.
set -euo pipefail
bench_dir=${1:-build-bench}
status=0
for binary in "$bench_dir"/bench/*_bench; do
    [ -x "$binary" ] || continue
    echo "== $(basename "$binary")"
    "$binary" --benchmark_counters_tabular=true || status=1
done
exit $status
