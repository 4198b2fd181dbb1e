#!/usr/bin/env bash
# Pictures of the commands that lead from a hit to its file: the catalogue list's menu with
# "Katalog anzeigen...", the catalogue as its disc's folder tree, the result list's menu and
# the box that asks for the disc. Catalogues from small folder trees; no disc is mounted.
set -euo pipefail
. "$(dirname "$0")/../lib.sh"
[ -x "$BIN/korvanex" ] && [ -x "$BIN/korvanex-cli" ] || { echo "no korvanex, skipped"; exit 0; }

work=$(mktemp -d)
prog=$work/prog
mkdir -p "$prog"
cp "$BIN/korvanex" "$prog/"
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

disc() { mkdir -p "$work/discs/$1/$(dirname "$2")"; echo x >"$work/discs/$1/$2"; }
for f in README.TXT FOTOS/STRAND01.JPG FOTOS/STRAND02.JPG FOTOS/STRAND03.JPG \
    FOTOS/BERGE/GIPFEL.JPG FOTOS/BERGE/HUETTE.JPG TEXTE/REISEBERICHT.TXT TEXTE/PACKLISTE.TXT \
    TEXTE/ADRESSEN.TXT MUSIK/ABEND.MP3; do
    disc urlaub "$f"
done
for f in SETUP.EXE LIESMICH.TXT GRAFIK/NVIDIA/INSTALL.TXT NETZ/E1000/TREIBER.INF; do
    disc treiber "$f"
done
mkdir -p "$work/zip/doku" && echo x >"$work/zip/doku/handbuch.txt"
(cd "$work/zip" && zip -qr "$work/discs/treiber/TOOLS.ZIP" doku)
"$BIN/korvanex-cli" scan --zip --drive D: "$work/discs/urlaub" "$prog/Urlaub 1998.qmv" >/dev/null
"$BIN/korvanex-cli" scan --zip --drive D: "$work/discs/treiber" "$prog/Treiber-CD.qmv" >/dev/null
cat >"$prog/CDArchiv.ini" <<INI
[CDNames]
CDName1=Urlaub 1998
CDName2=Treiber-CD
[CDArchives]
CDArchive1=$prog/Urlaub 1998.qmv
CDArchive2=$prog/Treiber-CD.qmv
[CDVolumes]
CDVolume1=URLAUB98|2026-06-01-12-00-00-00
[Sounds]
Enabled=0
INI

start_search_window

# The catalogue list's menu on its first entry, then the catalogue as a tree.
xdotool mousemove $((X + 150)) $((Y + 120)) click 3
sleep 0.5
shot hits_catalogue_menu
xdotool key Up Return
sleep 1
browser=$(xdotool search --onlyvisible --name '^Katalog' 2>/dev/null | head -1 || true)
[ -n "$browser" ] || { echo "no catalogue window"; exit 1; }
xdotool windowfocus --sync "$browser"
xdotool key Down Right Down Right  # FOTOS and BERGE open
sleep 0.2
xdotool key End Up Up Up Up Right  # and TEXTE
xdotool key Down
sleep 0.5
shot hits_catalogue_browser
xdotool key Escape  # closes the tree window
sleep 0.4
xdotool windowfocus --sync "$win"

# A search; the result list's menu on a hit, then "Ordner öffnen" without the disc.
xdotool mousemove $((X + 205)) $((Y + 83)) click 1
sleep 0.2
xdotool type --delay 40 '*.txt'
xdotool key Return
sleep 1.5
xdotool mousemove $((X + 80)) $((Y + 262)) click 1
sleep 0.3
xdotool click 3
sleep 0.5
shot hits_result_menu
xdotool key Escape
sleep 0.3
xdotool key Return
sleep 0.8
shot hits_insert_disc
xdotool key Escape
sleep 0.3
