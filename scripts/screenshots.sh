#!/usr/bin/env bash
# Takes pictures of the real programs under Xvfb (no window manager: windows at 0,0).
# usage: screenshots.sh BIN_DIR OUT_DIR
# Starts one Xvfb, then runs every scripts/shots/*.sh with BIN, OUT, DISPLAY and VERSION (the
# project's version, as the window titles show it) set; each
# fragment starts its program in a fresh temporary folder and writes PNG files into OUT.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export BIN=$(cd "$1" && pwd)
mkdir -p "$2"
export OUT=$(cd "$2" && pwd)
export DISPLAY=:${SHOTS_DISPLAY:-97}
export QT_QPA_PLATFORM=xcb
export VERSION=$(sed -n 's/^project(Korvanex VERSION \([0-9.]*\).*/\1/p' "$here/../CMakeLists.txt")

Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# shot NAME: a picture of the whole screen.
shot() { import -window root "$OUT/$1.png"; }
export -f shot

for fragment in "$here"/shots/*.sh; do
    [ -e "$fragment" ] || continue
    echo "== $(basename "$fragment")"
    bash "$fragment"
done
ls -1 "$OUT"
