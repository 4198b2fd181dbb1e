#!/usr/bin/env bash
# The cost of the details beside each catalogue, warm cache, best of several runs each:
#   - a scan (which always writes the details: sizes and times) against
#     `find DIR -printf '%f %s %T@\n'` over the same tree;
#   - a scan with --checksums against `sha256sum` over the same files;
#   - with COLLECTION set (a folder made by bench/make_collection.sh), a search with --details
#     against the same search without, after giving a hard-linked copy of the collection its
#     details files (bench/make_details) in COLLECTION-details.
# Prints "ratio details scan: X", "ratio checksums: X" and "ratio search --details PATTERN: X"
# (ours / theirs, or with / without).
#   compare_details.sh BIN_DIR        TREE=... (default /usr/share), SUMS=... (/usr/lib)
set -euo pipefail
bin=$(cd "${1:?usage: compare_details.sh BIN_DIR}" && pwd)
runs=${RUNS:-7}
tree=${TREE:-/usr/share}
sums=${SUMS:-/usr/lib}
work=$(mktemp -d "${TMPDIR:-/tmp}/korvanex-details-XXXXXX")
trap 'rm -rf "$work"' EXIT

. "$(dirname "$0")/../scripts/lib.sh"
# The timed commands say what they find on standard error; best_of leaves that out.
best_of_quiet=1
ratio() { awk -v a="$2" -v b="$3" -v n="$1" 'BEGIN { printf "ratio %s: %.2f\n", n, a / b }'; }

scan() { rm -f "$work/s.qmv" "$work/s.qmv.details"; "$bin/korvanex-cli" scan "$tree" "$work/s.qmv"; }
peer() { find "$tree" -printf '%f %s %T@\n'; }
peer >/dev/null 2>&1 || true
ours=$(best_of scan)
theirs=$(best_of peer)
echo "scan with details: $((ours / 1000)) us, find: $((theirs / 1000)) us ($tree, best of $runs)"
ratio "details scan" "$ours" "$theirs"

sum() { rm -f "$work/c.qmv" "$work/c.qmv.details"; "$bin/korvanex-cli" scan --checksums "$sums" "$work/c.qmv"; }
sumpeer() { find "$sums" -type f -print0 | xargs -0 sha256sum; }
sumpeer >/dev/null 2>&1 || true
bytes=$(find "$sums" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
ours=$(best_of sum)
theirs=$(best_of sumpeer)
echo "checksums: $((ours / 1000000)) ms, sha256sum: $((theirs / 1000000)) ms over $bytes bytes"
awk -v b="$bytes" -v a="$ours" -v t="$theirs" \
    'BEGIN { printf "throughput: %.0f MB/s, sha256sum %.0f MB/s\n", b / a * 1000, b / t * 1000 }'
ratio "checksums" "$ours" "$theirs"

[ -n "${COLLECTION:-}" ] || { echo "search --details: COLLECTION not set, skipped"; exit 0; }
copy=${COLLECTION%/}-details
if [ ! -s "$copy/CDArchiv.ini" ]; then
    mkdir -p "$copy"
    for f in "$COLLECTION"/CD*.QMV; do ln -f "$f" "$copy/$(basename "$f")"; done
    sed "s|$COLLECTION/|$copy/|g" "$COLLECTION/CDArchiv.ini" >"$copy/CDArchiv.ini"
    ls "$copy"/CD*.QMV | xargs -n 100 "$bin/make_details"
fi
for pattern in 'file_9*' '*_7_42.dat' 'einzelstueck.txt' 'readme'; do
    with=$(best_of "$bin/korvanex-cli" search --details --settings "$copy/CDArchiv.ini" "$pattern")
    without=$(best_of "$bin/korvanex-cli" search --settings "$copy/CDArchiv.ini" "$pattern")
    ratio "search --details $pattern" "$with" "$without"
done
