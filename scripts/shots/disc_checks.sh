#!/usr/bin/env bash
# Pictures of the disc checks: the catalogue list's menu with "CD prüfen..." and "Sicherung
# prüfen...", the report of a backup that lacks a file, and the files on several discs.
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
    [ -n "${mounted:-}" ] && fusermount -u "$mounted" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

disc() { mkdir -p "$work/discs/$1/$(dirname "$2")"; printf '%s\n' "$3" >"$work/discs/$1/$2"; }
disc urlaub README.TXT "Urlaub 1998"
disc urlaub FOTOS/STRAND01.JPG "Strand eins"
disc urlaub FOTOS/STRAND02.JPG "Strand zwei"
disc urlaub TEXTE/REISEBERICHT.TXT "Reisebericht"
disc urlaub TEXTE/PACKLISTE.TXT "Packliste"
disc sicherung FOTOS/STRAND01.JPG "Strand eins"
disc sicherung FOTOS/STRAND02.JPG "Strand zwei"
disc sicherung TEXTE/REISEBERICHT.TXT "Reisebericht"
disc sicherung README.TXT "Urlaub 1998"
# The first disc as an image, mounted as a drive, read from there with checksums.
mounted=
if command -v xorriso >/dev/null && command -v fuseiso >/dev/null && [ -e /dev/fuse ]; then
    xorriso -as mkisofs -quiet -V URLAUB98 -J -r -o "$work/urlaub.iso" "$work/discs/urlaub" 2>/dev/null
    mkdir -p "$work/cd"
    fuseiso -n "$work/urlaub.iso" "$work/cd" -o fsname="$work/urlaub.iso" && mounted=$work/cd
fi
"$BIN/korvanex-cli" scan --checksums "${mounted:-$work/discs/urlaub}" "$prog/Urlaub 1998.qmv" >/dev/null
"$BIN/korvanex-cli" scan --checksums "$work/discs/sicherung" "$prog/Sicherung 2001.qmv" >/dev/null
cat >"$prog/CDArchiv.ini" <<INI
[CDNames]
CDName1=URLAUB98
CDName2=Sicherung 2001
[CDArchives]
CDArchive1=$prog/Urlaub 1998.qmv
CDArchive2=$prog/Sicherung 2001.qmv
[Sounds]
Enabled=0
INI

start_search_window

# The list's menu on the first entry, then "Sicherung prüfen..." against the backup folder.
xdotool mousemove $((X + 150)) $((Y + 120)) click 3
sleep 0.5
shot checks_catalogue_menu
xdotool key Up Up Return  # Sicherung prüfen..., above Katalog anzeigen...
sleep 1
xdotool type --delay 20 "$work/discs/sicherung"
xdotool key Return
sleep 1.5
shot checks_backup_report
xdotool key Escape
sleep 0.4
xdotool windowfocus --sync "$win"

# "CD prüfen..." on the first entry: its disc is the mounted image, found by its label.
if [ -n "$mounted" ]; then
    xdotool mousemove $((X + 150)) $((Y + 120)) click 3
    sleep 0.5
    xdotool key Up Up Up Return  # CD prüfen...
    sleep 2
    shot checks_disc_report
    xdotool key Escape
    sleep 0.4
    xdotool windowfocus --sync "$win"
fi

# "Doppelte Dateien..." from the menu "Archive".
xdotool key alt+a
sleep 0.4
xdotool key Up Return
sleep 1.5
dup=$(xdotool search --onlyvisible --name '^Doppelte Dateien' 2>/dev/null | head -1 || true)
[ -n "$dup" ] || { echo "no duplicates window"; exit 1; }
xdotool windowfocus --sync "$dup"
xdotool key Down Right
sleep 0.5
shot checks_duplicates
