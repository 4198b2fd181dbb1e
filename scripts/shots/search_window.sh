#!/usr/bin/env bash
# Pictures of the search window: at start, the options page and menu, the About box, results
# shown and sorted.
# Runs the real program from a temporary program folder with a small demo register.
set -euo pipefail
. "$(dirname "$0")/../lib.sh"
[ -x "$BIN/korvanex" ] || { echo "no $BIN/korvanex, skipped"; exit 0; }

work=$(mktemp -d)
prog=$work/prog
mkdir -p "$prog"
cp "$BIN/korvanex" "$prog/"
[ -f "$BIN/hinweise.txt" ] && cp "$BIN/hinweise.txt" "$prog/"
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Three small discs as folder trees.
disc() { mkdir -p "$work/discs/$1/$(dirname "$2")"; printf 'x%.0s' $(seq "${3:-10}") >"$work/discs/$1/$2"; }
disc urlaub README.TXT 120
disc urlaub FOTOS/STRAND01.JPG 4000
disc urlaub FOTOS/STRAND02.JPG 4100
disc urlaub FOTOS/BERGE/GIPFEL.JPG 3900
disc urlaub TEXTE/REISEBERICHT.TXT 800
disc urlaub TEXTE/PACKLISTE.TXT 300
disc treiber SETUP.EXE 9000
disc treiber LIESMICH.TXT 200
disc treiber GRAFIK/NVIDIA/INSTALL.TXT 150
disc treiber NETZ/E1000/TREIBER.INF 600
disc projekte ANGEBOT.DOC 900
disc projekte NOTIZEN.TXT 100
mkdir -p "$work/zip/doku"
echo "Handbuch" >"$work/zip/doku/handbuch.txt"
echo "Lizenz" >"$work/zip/LIZENZ.TXT"
(cd "$work/zip" && zip -qr "$work/discs/treiber/TOOLS.ZIP" doku LIZENZ.TXT)

catalogue() {  # catalogue NAME DISC
    if [ -x "$BIN/korvanex-cli" ]; then
        "$BIN/korvanex-cli" scan --zip --drive D: "$work/discs/$2" "$prog/$1.qmv" >/dev/null
    else
        # Without the command-line tool: a plain listing in the catalogue's line form.
        (cd "$work/discs/$2" && find . -type f | sort -r | while read -r f; do
            printf '\002D:\\%s\r\n\001%s\r\n' "$(dirname "${f#./}" | tr a-z A-Z | tr / '\\')" \
                "$(basename "$f" | tr A-Z a-z)"
        done) >"$prog/$1.qmv"
    fi
}
catalogue "Urlaub 1998" urlaub
catalogue "Treiber-CD" treiber
catalogue "Projekte 2001" projekte
cat >"$prog/CDArchiv.ini" <<INI
[CDNames]
CDName1=Urlaub 1998
CDName2=Treiber-CD
CDName3=Projekte 2001
[CDArchives]
CDArchive1=$prog/Urlaub 1998.qmv
CDArchive2=$prog/Treiber-CD.qmv
CDArchive3=$prog/Projekte 2001.qmv
[Sounds]
Enabled=0
INI

start_search_window
xdotool mousemove $((X + 200)) $((Y + 60))
sleep 0.3
shot search_window_start

# Options page: Ctrl+Tab from the pattern box turns the page.
xdotool key ctrl+Tab
sleep 0.4
xdotool mousemove $((X + 60)) $((Y + 150))
sleep 0.4
shot search_window_options
xdotool mousemove $((X + 60)) $((Y + 45)) click 1  # back to the first page
sleep 0.3

# The menu "Optionen", opened with its letter.
xdotool key alt+o
sleep 0.5
shot search_window_options_menu
xdotool key Escape
sleep 0.3

# About box: double click on the animation picture (no search running).
xdotool mousemove $((X + 397)) $((Y + 187)) click --repeat 2 --delay 80 1
sleep 0.8
shot search_window_about
about=$(xdotool search --onlyvisible --name "Korvanex v$VERSION" 2>/dev/null | head -1 || true)
[ -n "$about" ] && xdotool mousemove $((X + 60)) $((Y + 60)) && xdotool key Escape
sleep 0.4

# A search over all three catalogues.
xdotool mousemove $((X + 205)) $((Y + 83)) click 1
sleep 0.2
xdotool type --delay 40 '*.txt'
xdotool key Return
sleep 1.5
xdotool mousemove $((X + 300)) $((Y + 300))
sleep 0.4
shot search_window_results

# The rows sorted by name: a click on the caption "Dateiname".
xdotool mousemove $((X + 50)) $((Y + 231)) click 1
sleep 0.5
shot search_window_sorted
