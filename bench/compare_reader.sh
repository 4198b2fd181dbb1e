#!/usr/bin/env bash
# Times one catalogue search of about 2 million lines against grep -c -F with the literal part
# of the pattern on the same file. Best of several runs each; prints the figures and a line
# "ratio reader <pattern>: X.XX" (ours / grep) for each common pattern shape, then the line
# "ratio reader: X.XX" for the pattern *.txt.
set -euo pipefail
bin=$(cd "${1:-build-bench/bin}" && pwd)
program="$bin/bench_matcher_reader"
runs=${RUNS:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

catalogue="$work/CD.qmv"
KORVANEX_MAKE_CATALOGUE="$catalogue" KORVANEX_CATALOGUE_LINES=${LINES_TOTAL:-2000000} "$program"
cat "$catalogue" > /dev/null  # both read it from the page cache

# Best wall time in microseconds of running the command $runs times. Output goes to a file:
# grep stops at its first match when its output is /dev/null.
best_us() {
    local best=
    for _ in $(seq "$runs"); do
        local start end
        start=$(date +%s%N)
        "$@" > "$work/out"
        end=$(date +%s%N)
        local ms=$(( (end - start) / 1000 ))
        if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    done
    echo "$best"
}

search() { KORVANEX_SEARCH_FILE="$catalogue" KORVANEX_SEARCH_PATTERN="$1" "$program"; }

echo "catalogue: $(wc -l < "$catalogue") lines, $(stat -c %s "$catalogue") bytes"
main_ratio=
# Pattern and its literal part: star with an extension, no wildcard, contained, first byte and
# extension, prefix, question mark in the extension, a whole name.
shapes=('*.txt|.txt' 'readme|readme' '*paket*|paket' 'r*.txt|.txt' 'read*|read' '*.t?t|.t'
    'setup.exe|setup.exe')
ratios=()
for pair in "${shapes[@]}"; do
    pattern=${pair%%|*}
    literal=${pair#*|}
    ours=$(best_us search "$pattern")
    # grep's exit status 1 (no line) is not a failure here.
    peer=$(best_us bash -c 'grep -c -F -- "$0" "$1" || true' "$literal" "$catalogue")
    hits=$(search "$pattern")
    lines=$(grep -c -F -- "$literal" "$catalogue" || true)
    ratio=$(awk -v a="$ours" -v b="$peer" 'BEGIN { printf "%.2f", a / b }')
    printf 'pattern %-8s ours %7.1f ms (%s hits)  grep -c -F %-7s %7.1f ms (%s lines)  ratio %s\n' \
        "$pattern" "$(awk -v a="$ours" 'BEGIN { print a / 1000 }')" "$hits" "$literal" \
        "$(awk -v a="$peer" 'BEGIN { print a / 1000 }')" "$lines" "$ratio"
    ratios+=("ratio reader $pattern: $ratio")
    [ -n "$main_ratio" ] || main_ratio=$ratio
done
printf '%s\n' "${ratios[@]}"
echo "ratio reader: $main_ratio"
