#!/usr/bin/env bash
# Times `korvanex-cli scan --archives` over a folder of 100 archives of 1,000 members each
# (7z, .zip, .tar, .tar.gz, .tar.bz2, .tar.xz, .cab and, when lha is there, .lzh, made by their
# own tools) against `bsdtar -tf` run over every one of the same archives, warm cache, best of
# several runs each, and prints "ratio archives: X.XX" (ours / bsdtar).
set -euo pipefail
bin=$(cd "${1:?usage: compare_archives.sh BIN_DIR}" && pwd)
runs=${RUNS:-7}

for tool in bsdtar 7z zip tar gcab; do
    command -v "$tool" >/dev/null || { echo "compare_archives: $tool fehlt, übersprungen"; exit 0; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/korvanex-compare-XXXXXX")
trap 'rm -rf "$work"' EXIT
src=$work/src
disc=$work/disc
mkdir -p "$src" "$disc"

# 1,000 members: 10 folders of 100 small files with some text in each.
for folder in $(seq 0 9); do
    mkdir -p "$src/ORDNER$folder"
    for file in $(seq -w 0 99); do
        printf 'Datei %s in Ordner %s, Zeile mit etwas Text.\n' "$file" "$folder" \
            > "$src/ORDNER$folder/DATEI$file.TXT"
    done
done
mapfile -t members < <(cd "$src" && find . -type f -printf '%P\n' | sort)

(
    cd "$src"
    7z a -bd -bso0 "$work/one.7z" "${members[@]}"
    zip -q -X "$work/one.zip" "${members[@]}"
    tar cf "$work/one.tar" "${members[@]}"
    tar czf "$work/one.tar.gz" "${members[@]}"
    tar cjf "$work/one.tar.bz2" "${members[@]}"
    tar cJf "$work/one.tar.xz" "${members[@]}"
    gcab -c "$work/one.cab" "${members[@]}"
    if command -v lha >/dev/null; then lha a "$work/one.lzh" "${members[@]}" >/dev/null; fi
)

# Counts per format that add up to 100 archives (the .lzh share goes to .zip without lha).
declare -A count=([7z]=15 [zip]=15 [tar]=15 [tar.gz]=15 [tar.bz2]=10 [tar.xz]=10 [cab]=10 [lzh]=10)
if [ ! -e "$work/one.lzh" ]; then
    count[zip]=$((count[zip] + count[lzh]))
    count[lzh]=0
fi
for ending in "${!count[@]}"; do
    for i in $(seq 1 "${count[$ending]}"); do
        cp "$work/one.$ending" "$disc/archiv$i.$ending"
    done
done

. "$(dirname "$0")/../scripts/lib.sh"
# Best wall time in nanoseconds of $runs runs of the command given.

scan() {
    rm -f "$work/out.qmv"
    "$bin/korvanex-cli" scan --archives "$disc" "$work/out.qmv"
}
peer() {
    for archive in "$disc"/*; do
        bsdtar -tf "$archive"
    done
}

scan
ours_lines=$(tr '\r' '\n' < "$work/out.qmv" | grep -c $'^\x04' || true)
peer_lines=$(peer | wc -l)
echo "archives: $(ls "$disc" | wc -l), member lines: $ours_lines, bsdtar lines: $peer_lines"
[ "$ours_lines" -eq "$peer_lines" ] || echo "compare_archives: member counts differ" >&2

# bsdtar starts once per archive, korvanex-cli once: the start costs, measured by as many
# runs of `bsdtar --version`, are also taken out for a second figure.
starts() {
    for _ in "$disc"/*; do
        bsdtar --version
    done
}

ours=$(best_of scan)
theirs=$(best_of peer)
started=$(best_of starts)
echo "korvanex-cli: $((ours / 1000)) us, bsdtar -tf: $((theirs / 1000)) us," \
    "of which process starts: $((started / 1000)) us (best of $runs)"
awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "ratio archives: %.2f\n", a / b }'
awk -v a="$ours" -v b="$theirs" -v s="$started" \
    'BEGIN { if (b > s) printf "ratio archives without bsdtar starts: %.2f\n", a / (b - s) }'
