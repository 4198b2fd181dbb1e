#!/usr/bin/env bash
# Pictures of the read-CD window with a mounted disc image: read mode with the drive list,
# the drive list opened, the scanned tree in save mode, save mode with the read button's hint
# in the status bar, the search window listing the saved catalogue, and a search over it with
# the sizes and dates of its hits. Needs /dev/fuse
# (fuseiso); says so and takes nothing without it.
set -euo pipefail

if [ ! -w /dev/fuse ] || ! command -v fuseiso >/dev/null || ! command -v xorriso >/dev/null; then
    echo "read_cd: keine Bilder, Image-Mounts (fuseiso, /dev/fuse) fehlen" >&2
    exit 0
fi

work=$(mktemp -d)
mnt="$work/mnt"
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    fusermount -u "$mnt" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The disc: a few folders with files, the kind of tree a CD holds.
src="$work/src"
mkdir -p "$src/DATEN/BILDER" "$src/DATEN/TEXTE" "$src/PROGRAMM/HILFE" "$src/TREIBER"
for f in README.TXT SETUP.EXE AUTORUN.INF; do echo x > "$src/$f"; done
for i in 1 2 3 4 5; do echo x > "$src/DATEN/BILDER/FOTO$i.JPG"; done
for f in BRIEF.DOC LISTE.TXT; do echo x > "$src/DATEN/TEXTE/$f"; done
for f in HAUPT.EXE BIBLIO.DLL; do echo x > "$src/PROGRAMM/$f"; done
echo x > "$src/PROGRAMM/HILFE/HILFE.HLP"
echo x > "$src/TREIBER/CDROM.SYS"
xorriso -as mkisofs -V MYDISC -J -R -o "$work/disc.iso" "$src" >/dev/null 2>&1
mkdir -p "$mnt"
fuseiso -n "$work/disc.iso" "$mnt" -o "fsname=$work/disc.iso"

# The program reads its register beside itself: run a copy in the fresh folder.
cp "$BIN/korvanex" "$work/korvanex"
(cd "$work" && exec ./korvanex) >/dev/null 2>&1 &
pid=$!
# The main window (the title may carry the application's name after it).
xdotool search --sync --name '^Korvanex' >/dev/null
sleep 1
main=
for id in $(xdotool search --name '^Korvanex'); do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    [ "$WIDTH" -ge 400 ] && main=$id && mx=$X && my=$Y
done
[ -n "$main" ] || { echo "read_cd: kein Hauptfenster" >&2; exit 1; }

# "CD Einlesen ..." sits at 344, 88 (113 x 49) below the menu bar; try a few menu heights.
reader=
for dy in 132 138 126 144; do
    xdotool mousemove $((mx + 400)) $((my + dy)) click 1
    sleep 0.7
    reader=$(xdotool search --name '^CD Einlesen' 2>/dev/null | head -1 || true)
    [ -n "$reader" ] && break
done
if [ -z "$reader" ]; then
    echo "read_cd: das Fenster CD Einlesen ging nicht auf" >&2
    exit 1
fi
eval "$(xdotool getwindowgeometry --shell "$reader")"
wx=$X
wy=$Y

# Read mode: the pointer on the description field shows its hint.
xdotool mousemove $((wx + 249 + 72 + 100)) $((wy + 57 + 8 + 65 + 8))
sleep 0.5
shot read_cd_read_mode

# The drive list opened: only CD-ROM drives, with their pictures.
xdotool mousemove $((wx + 301 + 100)) $((wy + 18 + 10)) click 1
sleep 0.6
shot read_cd_drive_list
xdotool key Escape
sleep 0.3

# Scan: the tree, the count in the status bar, save mode.
xdotool mousemove $((wx + 8 + 56)) $((wy + 8 + 20)) click 1
sleep 1
xdotool mousemove $((wx + 100)) $((wy + 57 + 100))
sleep 0.5
shot read_cd_scanned

# Save mode with the pointer on the read button: its new hint.
xdotool mousemove $((wx + 8 + 56)) $((wy + 8 + 20))
sleep 0.5
shot read_cd_save_mode

# Saved: the window closes and the search window lists the new catalogue, marked.
xdotool click 1
sleep 1
shot read_cd_saved

# A search over the disc just read: its hits with the sizes and dates from the details file,
# the window widened and the list moved right (its first row, then Right to "Datum") so that
# the two columns after "In Ordner" show.
xdotool mousemove $((mx + 205)) $((my + 83)) click 1
sleep 0.2
xdotool type --delay 40 '*.*'
xdotool key Return
sleep 1.5
xdotool windowmove "$main" 40 100
xdotool windowsize "$main" 940 460
sleep 0.6
eval "$(xdotool getwindowgeometry --shell "$main")"
mx=$X
my=$Y
xdotool mousemove $((mx + 40)) $((my + 242)) click 1
sleep 0.2
xdotool key Right Right Right Right
sleep 0.3
xdotool mousemove $((mx + 300)) $((my + 330))
sleep 0.4
shot read_cd_hits_with_details
