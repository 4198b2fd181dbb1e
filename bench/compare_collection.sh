#!/usr/bin/env bash
# Searches the benchmark collection (make_collection.sh) with korvanex-cli and with ripgrep's
# fixed-string search for the pattern's literal, in paired runs (ours, rg, ours, rg, ...), one
# thread against one thread and all cores against all cores; the files are in the page cache.
# Prints per pattern the median wall times and the median of the pairs' ratios, and lines
# "ratio collection <threads> <pattern>: X" (ours / rg). For each one-thread search also the
# one-thread read() speed of the collection (cat into /dev/null, timed in the same rounds) as
# the share the search reaches of it: "read share collection <pattern>: N %".
#
# usage: compare_collection.sh [BIN_DIR]
#   COLLECTION=DIR  the collection to search, as it is (default: build-bench/collection-COUNT,
#                   made here when missing)
#   COUNT=1000      its size when it is made here
#   RUNS=5          pairs per figure
#   PATTERNS        'pattern|literal ...' (default: file_9*|file_9 *_7_42.dat|_7_42.dat
#                   einzelstueck.txt|einzelstueck.txt readme|readme *.txt|.txt)
# Skips itself when rg (package ripgrep) is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-build-bench/bin}" && pwd)
runs=${RUNS:-5}
command -v rg > /dev/null || { echo "compare_collection: rg missing (package ripgrep), skipped"; exit 0; }
cli=$bin/korvanex-cli
[ -x "$cli" ] || { echo "compare_collection: no korvanex-cli in $bin, skipped"; exit 0; }
collection=${COLLECTION:-$bin/../collection-${COUNT:-1000}}
# A named collection is searched as it is; only a missing one is made (COUNT catalogues).
if [ -z "${COLLECTION:-}" ] || [ ! -s "$collection/CDArchiv.ini" ]; then
    "$here/make_collection.sh" "$collection" "${COUNT:-1000}" "$bin" > /dev/null
fi
collection=$(cd "$collection" && pwd)
ini=$collection/CDArchiv.ini
files=("$collection"/CD*.QMV)
read -r -a shapes <<< "${PATTERNS:-file_9*|file_9 *_7_42.dat|_7_42.dat einzelstueck.txt|einzelstueck.txt readme|readme *.txt|.txt}"
out=$(mktemp)
trap 'rm -f "$out"' EXIT
cat "${files[@]}" > /dev/null  # into the page cache

# Wall seconds of one run of the command, its output into a file (a tool may stop early when
# it writes into /dev/null).
wall() {
    local start end sink=$out
    [ "$1" = cat ] && sink=/dev/null
    start=$(date +%s%N)
    "$@" > "$sink" || true  # exit status 1 (no hit) is no failure here
    end=$(date +%s%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", (b - a) / 1e9 }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Paired runs of ours ($1 = threads) and rg (-j$2, empty for all cores) for one pattern; with
# one thread, cat too in each round.
pair() {
    local threads=$1 jobs=$2 pattern=$3 literal=$4 a b c ours=() peer=() ratios=() shares=()
    local rgargs=(-F --no-messages)
    [ -n "$jobs" ] && rgargs+=(-j "$jobs")
    for _ in $(seq "$runs"); do
        a=$(wall "$cli" search --threads "$threads" --settings "$ini" "$pattern")
        b=$(wall rg "${rgargs[@]}" -- "$literal" "${files[@]}")
        ours+=("$a")
        peer+=("$b")
        ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", a / b }')")
        if [ "$threads" = 1 ]; then
            c=$(wall cat "${files[@]}")
            shares+=("$(awk -v a="$a" -v c="$c" 'BEGIN { printf "%.1f", 100 * c / a }')")
        fi
    done
    if [ "$threads" = 1 ]; then
        shares_out+=("read share collection $pattern: $(printf '%s\n' "${shares[@]}" | median) %")
    fi
    local hits lines
    hits=$("$cli" search --threads "$threads" --settings "$ini" "$pattern" | wc -l)
    lines=$(rg "${rgargs[@]}" -c -- "$literal" "${files[@]}" | awk -F: '{ s += $NF } END { print s + 0 }')
    printf '%-7s %-18s ours %7.3f s (%s rows)  rg -F %-16s %7.3f s (%s lines)  ratio %s\n' \
        "$threads" "$pattern" "$(printf '%s\n' "${ours[@]}" | median)" "$hits" "$literal" \
        "$(printf '%s\n' "${peer[@]}" | median)" "$lines" "$(printf '%s\n' "${ratios[@]}" | median)"
    results+=("ratio collection $threads $pattern: $(printf '%s\n' "${ratios[@]}" | median)")
}

bytes=$(stat -c %s "${files[@]}" | awk '{ s += $1 } END { print s }')
echo "collection: ${#files[@]} catalogues, $bytes bytes; load $(cut -d' ' -f1-3 /proc/loadavg)"
results=()
shares_out=()
cores=$(nproc)
for shape in "${shapes[@]}"; do pair 1 1 "${shape%%|*}" "${shape#*|}"; done
for shape in "${shapes[@]}"; do pair "$cores" "" "${shape%%|*}" "${shape#*|}"; done

# One thread's read() speed of the collection, for scale.
reads=()
for _ in $(seq "$runs"); do reads+=("$(wall cat "${files[@]}")"); done
read_s=$(printf '%s\n' "${reads[@]}" | median)
awk -v r="$read_s" -v n="$bytes" 'BEGIN { printf "read() one thread %.3f s (%.2f GB/s)\n", r, n / r / 1e9 }'
printf '%s\n' "${results[@]}" "${shares_out[@]}"
