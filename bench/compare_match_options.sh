#!/usr/bin/env bash
# The cost of the search options: korvanex-cli search with --ignore-case and with
# --whole-name against the same search without, over the benchmark collection
# (make_collection.sh; built into COLLECTION, default build-bench/collection-1000, when missing).
# Runs are paired, A B A B ..., and the ratio is taken pair by pair, so that a machine whose
# speed drifts still gives a fair figure; prints the median ratio per pattern as
# "ratio ignore-case PATTERN: X.XX" and "ratio whole-name PATTERN: X.XX".
#   compare_match_options.sh [BIN_DIR]   (RUNS pairs per figure, default 5)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-build-bench/bin}" && pwd)
cli=$bin/korvanex-cli
runs=${RUNS:-5}
collection=${COLLECTION:-build-bench/collection-${COUNT:-1000}}
# Hard-linked copies: the same files to read, a fraction of the disc.
LINK=${LINK:-1} "$here/make_collection.sh" "$collection" "${COUNT:-1000}" "$bin" >&2
ini=$(cd "$collection" && pwd)/CDArchiv.ini
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

wall_ns() {
    local start end
    start=$(date +%s%N)
    "$@" > "$work/out" || true  # exit 1 is "no hit"
    end=$(date +%s%N)
    echo $((end - start))
}

# median_ratio FLAG PATTERN: the median of A/B over the pairs, A with FLAG.
median_ratio() {
    local ratios=()
    "$cli" search "$1" --settings "$ini" "$2" > /dev/null || true  # warm the page cache
    for _ in $(seq "$runs"); do
        local a b
        a=$(wall_ns "$cli" search "$1" --settings "$ini" "$2")
        b=$(wall_ns "$cli" search --settings "$ini" "$2")
        ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f", a / b }')")
    done
    printf '%s\n' "${ratios[@]}" | sort -n | awk '{ r[NR] = $1 } END { printf "%.2f", r[int((NR + 1) / 2)] }'
}

for pattern in 'file_9*' '*_7_42.dat' 'einzelstueck.txt' '*.h' 'readme'; do
    for flag in --ignore-case --whole-name; do
        hits=$("$cli" search "$flag" --settings "$ini" "$pattern" | wc -l || true)
        plain=$("$cli" search --settings "$ini" "$pattern" | wc -l || true)
        echo "pattern $pattern ${flag}: $hits hits ($plain without)"
        echo "ratio ${flag#--} $pattern: $(median_ratio "$flag" "$pattern")"
    done
done
