#!/usr/bin/env bash
# Runs every peer comparison (bench/compare_*.sh) with the optimised programs in BIN_DIR,
# then the Google Benchmark programs. Each comparison prints "ratio NAME: X".
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-build-bench/bin}" && pwd)
for script in "$here"/compare_*.sh; do
    [ -e "$script" ] || continue
    echo "== $(basename "$script")"
    bash "$script" "$bin"
done
for program in "$bin"/bench_*; do
    [ -x "$program" ] || continue
    echo "== $(basename "$program")"
    "$program" --benchmark_min_time=0.2
done
