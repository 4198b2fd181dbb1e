#!/usr/bin/env bash
# Builds the benchmark collection: COUNT catalogues (default 1000) made from scans of this
# machine's /usr, /usr/share, /usr/lib and /usr/include, registered in DIR/CDArchiv.ini.
#
# Catalogue i is the scan of tree i mod 4 followed by a small folder of its own,
# D:\daten\serie<j>\ with the files file_<k>_<j>.dat (k = 0..99, j = i mod 100), so that
# patterns such as file_9* and *_7_42.dat have a known spread of hits. The last catalogue
# also holds D:\einzeln\einzelstueck.txt, the one hit of that name in the collection.
# Each catalogue is about the size of a full DVD's (2 to 3 MB, some 85,000 lines).
#
# usage: make_collection.sh DIR [COUNT] [BIN_DIR]
#   DIR      where the catalogues (CD1.QMV ...) and CDArchiv.ini go; a collection of the same
#            count already there is kept as it is
#   COUNT    catalogues in the collection (1000; 5000 for the large one)
#   BIN_DIR  where korvanex-cli is (build-bench/bin)
#   LINK=1   hard-link the copies instead of copying them (less disc and page cache; every
#            catalogue still reads as a file of its own)
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 DIR [COUNT] [BIN_DIR]" >&2; exit 2; }
dir=$1
count=${2:-1000}
bin=$(cd "${3:-build-bench/bin}" && pwd)
cli=$bin/korvanex-cli
[ -x "$cli" ] || { echo "make_collection: no korvanex-cli in $bin" >&2; exit 1; }
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
ini=$dir/CDArchiv.ini

if [ -s "$ini" ] && [ -e "$dir/CD$count.QMV" ] && [ ! -e "$dir/CD$((count + 1)).QMV" ] &&
    [ "$(grep -c '^CDArchive' "$ini")" = "$count" ]; then
    echo "make_collection: $dir holds $count catalogues already"
    exit 0
fi

parts=$dir/parts
mkdir -p "$parts"
trees=(/usr /usr/share /usr/lib /usr/include)
for n in "${!trees[@]}"; do
    out=$parts/tree$n.qmv
    # Unreadable corners of the trees are passed over by the scanner.
    [ -s "$out" ] || "$cli" scan --zip "${trees[$n]}" "$out" > /dev/null
done

series=$(mktemp -d)
trap 'rm -rf "$series"' EXIT
for j in $(seq 0 99); do
    out=$parts/serie$j.qmv
    [ -s "$out" ] && continue
    mkdir -p "$series/$j/daten/serie$j"
    (cd "$series/$j/daten/serie$j" && touch $(seq -f "file_%g_$j.dat" 0 99))
    "$cli" scan "$series/$j" "$out" > /dev/null
done
if [ ! -s "$parts/einzeln.qmv" ]; then
    mkdir -p "$series/einzeln/einzeln"
    echo x > "$series/einzeln/einzeln/einzelstueck.txt"
    "$cli" scan "$series/einzeln" "$parts/einzeln.qmv" > /dev/null
fi

# Each distinct catalogue once; the collection copies (or links) them.
variants=$parts/variants
mkdir -p "$variants"
rm -f "$dir"/CD*.QMV
for i in $(seq "$count"); do
    t=$(( i % 4 ))
    j=$(( i % 100 ))
    if [ "$i" = "$count" ]; then
        cat "$parts/tree$t.qmv" "$parts/serie$j.qmv" "$parts/einzeln.qmv" > "$dir/CD$i.QMV"
        continue
    fi
    v=$variants/t${t}s$j.qmv
    [ -s "$v" ] || cat "$parts/tree$t.qmv" "$parts/serie$j.qmv" > "$v"
    if [ "${LINK:-0}" = 1 ]; then ln "$v" "$dir/CD$i.QMV"; else cp "$v" "$dir/CD$i.QMV"; fi
done
{
    printf '[Sounds]\r\nEnabled=0\r\n[CDNames]\r\n'
    for i in $(seq "$count"); do printf 'CDName%d=CD %d\r\n' "$i" "$i"; done
    printf '[CDArchives]\r\n'
    for i in $(seq "$count"); do printf 'CDArchive%d=%s/CD%d.QMV\r\n' "$i" "$dir" "$i"; done
} > "$ini.new"
mv "$ini.new" "$ini"
bytes=$(cat "$dir"/CD*.QMV | wc -c)
lines=$(cat "$dir"/CD*.QMV | tr -cd '\r' | wc -c)
echo "make_collection: $count catalogues in $dir, $bytes bytes, $lines lines"
