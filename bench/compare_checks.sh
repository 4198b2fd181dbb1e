#!/usr/bin/env bash
# Times the disc checks against peer tools, warm cache, best of several runs each:
#   verify with checksums     against sha256sum over the same files (throughput ratio),
#   verify without checksums  against find -printf '%s %T@' over the tree,
#   duplicates                over COUNT catalogues with details (copies of scans of TREES).
# Prints "ratio verify-checksums: X" (our time / sha256sum's), "ratio verify: X" (ours /
# find's) and "duplicates: N catalogues, S s".
# usage: compare_checks.sh BIN_DIR   (TREE=/usr/share/doc RUNS=5 COUNT=1000 TREES="...")
set -euo pipefail
bin=$(cd "${1:?usage: compare_checks.sh BIN_DIR}" && pwd)
cli=$bin/korvanex-cli
runs=${RUNS:-5}
tree=${TREE:-/usr/share/doc}
count=${COUNT:-1000}
read -r -a trees <<<"${TREES:-/usr /usr/share /usr/lib /usr/include}"

work=$(mktemp -d "${TMPDIR:-/tmp}/korvanex-checks-XXXXXX")
trap 'rm -rf "$work"' EXIT

. "$(dirname "$0")/../scripts/lib.sh"
# The timed commands say what they find on standard error; best_of leaves that out.
best_of_quiet=1

# The regular files the scanner catalogues: no hidden folders, no links.
files_of() { find "$1" -name '.*' -prune -o -type f -print0; }

"$cli" scan --checksums "$tree" "$work/sums.qmv" >/dev/null
"$cli" scan "$tree" "$work/plain.qmv" >/dev/null
bytes=$(files_of "$tree" | xargs -0 cat | wc -c)
echo "tree $tree: $(files_of "$tree" | tr -cd '\0' | wc -c) files, $((bytes / 1048576)) MiB"

verify_sums() { "$cli" verify "$work/sums.qmv" "$tree"; }
sha() { files_of "$tree" | xargs -0 sha256sum; }
verify_plain() { "$cli" verify "$work/plain.qmv" "$tree"; }
find_stamps() { find "$tree" -printf '%s %T@\n'; }

sha >/dev/null  # warm the cache
ours=$(best_of verify_sums)
theirs=$(best_of sha)
echo "verify with checksums: $((ours / 1000000)) ms, sha256sum: $((theirs / 1000000)) ms"
awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "ratio verify-checksums: %.2f\n", a / b }'
ours=$(best_of verify_plain)
theirs=$(best_of find_stamps)
echo "verify without checksums: $((ours / 1000)) us, find: $((theirs / 1000)) us"
awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "ratio verify: %.2f\n", a / b }'

# The duplicates: COUNT catalogues, each a copy of one of the scans (with its details, its
# time kept so the details stay bound without hashing the copy).
mkdir -p "$work/discs"
for n in "${!trees[@]}"; do
    "$cli" scan --zip "${trees[$n]}" "$work/tree$n.qmv" >/dev/null 2>&1 || true
done
{
    printf '[CDNames]\r\n'
    for i in $(seq "$count"); do printf 'CDName%d=CD %d\r\n' "$i" "$i"; done
    printf '[CDArchives]\r\n'
    for i in $(seq "$count"); do printf 'CDArchive%d=%s/discs/CD%d.qmv\r\n' "$i" "$work" "$i"; done
} >"$work/CDArchiv.ini"
for i in $(seq "$count"); do
    t=$((i % ${#trees[@]}))
    cp -p "$work/tree$t.qmv" "$work/discs/CD$i.qmv"
    cp -p "$work/tree$t.qmv.details" "$work/discs/CD$i.qmv.details"
done
duplicates() { "$cli" duplicates --settings "$work/CDArchiv.ini"; }
runs=1
ours=$(best_of duplicates)
echo "duplicates: $count catalogues, $(awk -v a="$ours" 'BEGIN { printf "%.2f", a / 1e9 }') s"
