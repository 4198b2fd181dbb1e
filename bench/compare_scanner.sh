#!/usr/bin/env bash
# Times one scan of a generated tree of 50,000 files by our scanner (bench_scanner in its
# single-scan mode, a host that does nothing) against `find DIR -printf '%f\n'`, warm cache,
# best of several runs each, and prints "ratio scanner: X.XX" (ours / find).
set -euo pipefail
bin=$(cd "${1:?usage: compare_scanner.sh BIN_DIR}" && pwd)
runs=${RUNS:-9}

work=$(mktemp -d "${TMPDIR:-/tmp}/korvanex-compare-XXXXXX")
trap 'rm -rf "$work"' EXIT
tree=$work/tree

# 500 folders in 20 groups, 100 files each.
for group in $(seq 0 19); do
    for part in $(seq 0 24); do
        dir=$tree/GRUPPE$group/TEIL$part
        mkdir -p "$dir"
        (cd "$dir" && touch DATEI{00..99}.TXT)
    done
done

. "$(dirname "$0")/../scripts/lib.sh"
# Best wall time in nanoseconds of $runs runs of the command given.

scan() { KORVANEX_SCAN_DIR="$tree" "$bin/bench_scanner"; }
peer() { find "$tree" -printf '%f\n'; }

lines=$(scan)
files=$(find "$tree" -type f | wc -l)
echo "tree: $files files, scanner lines: $lines"
peer >/dev/null  # warm the cache

ours=$(best_of scan)
theirs=$(best_of peer)
echo "scanner: $((ours / 1000)) us, find: $((theirs / 1000)) us (best of $runs)"
awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "ratio scanner: %.2f\n", a / b }'
