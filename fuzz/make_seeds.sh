#!/usr/bin/env bash
# Writes the seed corpora of the fuzz targets into OUT/<target>/: the catalogues, archives and
# settings files of the tests, each framed as its target reads its input (FuzzedDataProvider:
# strings from the front, each ended by "\" and one byte; switches and numbers from the back).
#   fuzz/make_seeds.sh OUT
set -euo pipefail
out=$1
mkdir -p "$out"/{catalogue_reader_fuzz,zip_lister_fuzz,archive_lister_fuzz,name_matcher_fuzz,ini_register_fuzz,details_reader_fuzz,disc_path_fuzz,csv_writer_fuzz}
n=0
seed() { # target, then printf format and arguments of the bytes
    local target=$1; shift
    n=$((n + 1))
    printf "$@" > "$out/$target/seed$n"
}

# The catalogue of the format's worked example, and a few of the reader tests' shapes.
example='\002D:\\\r\n\001setup.exe\r\n\001readme.txt\r\n\002D:\\LEER\\UNTER\\\r\n\001x.dat\r\n\002D:\\DATEN\\\r\n\003paket.zip\r\n\004bilder/b.bmp\r\n\004a.txt\r\n\001liesmich.txt\r\n'
for pattern in '*.txt' '*paket*' '*' 'a?t*' 'txt' '*.*'; do
    # pattern, end of string, catalogue, stop after line (none), ZIP flag (on)
    seed catalogue_reader_fuzz "%s\\\\;$example\000\001" "$pattern"
done
seed catalogue_reader_fuzz "*\\\\;$example\003\000"
seed catalogue_reader_fuzz '*\\;\004lose\r\n\002D:\\\\\n\001a\rb\032\001hinter.txt\r\n\000\001'
seed catalogue_reader_fuzz '*.txt\\;\001ohne ende.txt\000\001'

# Two details files: three records with checksums, member and unreadable flags and a disc
# record with an escape; one record without checksums and an empty disc record.
seed details_reader_fuzz '\113\126\130\104\015\012\032\012\001\000\000\000\001\000\000\000\030\000\000\000\000\000\000\000\000\000\052\066\376\234\227\027\055\161\026\102\267\046\260\104\001\142\174\251\373\254\062\365\310\123\017\261\220\074\304\333\002\045\207\027\222\032\110\201\003\000\000\000\000\000\000\000\140\000\000\000\000\000\000\000\155\000\000\000\000\000\000\000\320\000\000\000\000\000\000\000\154\141\142\145\154\075\115\131\104\111\123\103\012\165\165\151\144\075\062\060\062\064\055\060\065\055\060\061\055\061\062\055\063\060\055\060\060\055\060\060\012\151\163\157\056\166\157\154\165\155\145\075\115\131\104\111\123\103\012\163\143\141\156\156\145\144\075\062\060\062\066\055\061\062\055\062\065\124\062\062\072\063\070\072\062\065\132\012\165\156\162\145\141\144\141\142\154\145\075\104\072\134\134\170\056\142\151\156\012\000\000\000\006\000\000\000\000\000\000\000\012\000\000\000\000\000\000\000\350\003\000\000\000\000\000\000\002\000\000\000\000\000\000\000\016\000\000\000\000\000\000\000\024\000\000\000\000\000\000\000\320\007\000\000\000\000\000\000\001\000\000\000\000\000\000\000\026\000\000\000\000\000\000\000\005\000\000\000\000\000\000\000\377\377\377\377\377\377\377\377\004\000\000\000\000\000\000\000\312\227\201\022\312\033\275\312\372\302\061\263\232\043\334\115\247\206\357\370\024\174\116\162\271\200\167\205\257\356\110\273\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000'
seed details_reader_fuzz '\113\126\130\104\015\012\032\012\001\000\000\000\000\000\000\000\030\000\000\000\000\000\000\000\000\000\052\066\376\234\227\027\055\161\026\102\267\046\260\104\001\142\174\251\373\254\062\365\310\123\017\261\220\074\304\333\002\045\207\027\222\032\110\201\001\000\000\000\000\000\000\000\140\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\140\000\000\000\000\000\000\000\006\000\000\000\000\000\000\000\012\000\000\000\000\000\000\000\350\003\000\000\000\000\000\000\000\000\000\000\000\000\000\000'

# Real archives made by zip, as the tests make them; then fill byte, "fill with P" (no),
# filler length, long filler (no), cancel at (never).
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/in/Bilder"
echo a > "$tmp/in/A.TXT"
echo b > "$tmp/in/Bilder/B.BMP"
(cd "$tmp/in" && zip -q -r ../paket.zip A.TXT Bilder && zip -q -0 ../stored.zip A.TXT &&
    printf 'x' | zip -q ../stream.zip - )
for zipfile in paket stored stream; do
    n=$((n + 1))
    { cat "$tmp/$zipfile.zip"; printf '\000\000\005\000\000'; } > "$out/zip_lister_fuzz/seed$n"
    n=$((n + 1))
    { cat "$tmp/$zipfile.zip"; printf 'P\001\007\000\003'; } > "$out/zip_lister_fuzz/seed$n"
done

# Archives of every kind the archive lister reads, made by their own tools where installed (as
# the tests make them), each with and without a cancel at the third event (the last byte).
mkdir -p "$tmp/more"
(
    cd "$tmp/in"
    tar cf "$tmp/more/a.tar" A.TXT Bilder
    tar czf "$tmp/more/a.tgz" A.TXT Bilder
    if command -v bzip2 >/dev/null; then tar cjf "$tmp/more/a.tar.bz2" A.TXT Bilder; fi
    if command -v xz >/dev/null; then tar cJf "$tmp/more/a.tar.xz" A.TXT Bilder; fi
    if command -v 7z >/dev/null; then
        7z a -bd -bso0 "$tmp/more/a.7z" A.TXT Bilder
        7z a -bd -bso0 -pgeheim -mhe=on "$tmp/more/geheim.7z" A.TXT
    fi
    if command -v gcab >/dev/null; then gcab -c "$tmp/more/a.cab" A.TXT Bilder/B.BMP; fi
    if command -v lha >/dev/null; then lha a "$tmp/more/a.lzh" A.TXT Bilder >/dev/null; fi
    cp "$tmp/paket.zip" "$tmp/more/a.zip"
)
for archive in "$tmp"/more/*; do
    n=$((n + 1))
    { cat "$archive"; printf '\000'; } > "$out/archive_lister_fuzz/seed$n"
    n=$((n + 1))
    { cat "$archive"; printf '\003'; } > "$out/archive_lister_fuzz/seed$n"
done

# Names and patterns from the matcher's table: pattern, end of string, name.
for pair in 'readme.txt|*.*' 'readme|*.*' '|*' 'readme.txt|me.t' 'readme.txt|*.txt' \
    'readme.txt|r*e*t' 'readme.txt|?eadme*' 'abcabd|*abd' 'a*b|a*b' 'aaaaaaaaaaaaaaaaaab|*a*a*a*c'; do
    seed name_matcher_fuzz '%s\\;%s' "${pair#*|}" "${pair%%|*}"
done

# Settings files of the register tests; then for the INI run section, key and value, for the
# register run description and path; the last byte picks the run.
for ini in '[CDNames]\r\nCDName1=Alpha\r\nCDName2=\r\nCDName3=Gamma\r\n[CDArchives]\r\nCDArchive1=/a.qmv\r\nCDArchive3=/c.qmv\r\n' \
    '[CDNames]\r\nCDName2=B\r\nCDName1=A\r\nCDName3=C\r\n[Sounds]\r\nEnabled=0\r\n' \
    '[CDNames]\r\nCDName1=\r\ncdname1=Doppelt\r\nDisk__07=Hand\r\nCDNameX=x\r\n' \
    '; Kommentar\n[A]\n  k  =  alt  \nz=1\n\n[B]\ny=2' '[CDNames]\rCDName0=Zeta\r[CDArchives]'; do
    seed ini_register_fuzz "$ini\\\\;CDNames\\\\;CDName4\\\\;Neu\000"
    seed ini_register_fuzz "$ini\\\\;Neu\\\\;/neu.qmv\\\\;\001\001"
done

# Folder column and name of hits, the hostile ones of a downloaded catalogue among them.
seed disc_path_fuzz 'D:\\\\TEXTE\\\\\\;brief.doc'
seed disc_path_fuzz 'D:\\\\DATEN\\\\paket.zip\\;a.txt'
seed disc_path_fuzz 'D:\\\\..\000\\\\..\000\\\\etc\\\\\\;passwd'
seed disc_path_fuzz 'D:\\\\VERWEIS\\\\\\;geheim.txt'
seed disc_path_fuzz 'D:\\\\\\;readme.txt\000/../geheim.txt'

# Name, description and folder of result rows, formula cells among them.
seed csv_writer_fuzz '=1+2.txt\\;=HYPERLINK("http://x","y")\\;D:\\TEXTE\\'
seed csv_writer_fuzz '@sum(a1).txt\\;CD\\;D:\\'
seed csv_writer_fuzz "=cmd|' -c calc'!a0.txt\\\\;\\t-1\\\\;+\\r\\n\\342\\200\\234"
