#!/usr/bin/env bash
# The installer: each of its seven pages over the backdrop, installing into a temporary home.
# Needs BIN, OUT, DISPLAY and the shot function (see screenshots.sh).
set -euo pipefail
[ -x "$BIN/setup" ] || { echo "setup fehlt in $BIN" >&2; exit 0; }

work=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home" "$work/start"
# Started from a folder that holds the licence, as from the installation disc.
[ -e "$BIN/Lizenz.txt" ] && cp "$BIN/Lizenz.txt" "$work/start/"

# Without a window manager the wizard (449 x 334) sits centred on the 1024 x 768 screen.
wx=$(( (1024 - 449) / 2 ))
wy=$(( (768 - 334) / 2 ))
click() { xdotool mousemove $((wx + $1)) $((wy + $2)) click 1; sleep 0.6; }
next() { click 300 289; }    # "&Weiter >"
finish() { click 396 289; }  # "&Abbrechen" / "&Beenden"

cd "$work/start"
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$work/home" \
    ASAN_OPTIONS=detect_leaks=0 "$BIN/setup" &
pid=$!
for _ in $(seq 100); do
    [ "$(xdotool search --name "Installation von Korvanex $VERSION" 2>/dev/null | wc -l)" -ge 2 ] && break
    sleep 0.1
done
sleep 1

shot setup-1-welcome
next
shot setup-2-licence
next
shot setup-3-options
next
# The folder field: replace the proposed folder by one in the temporary home.
click 290 96
xdotool key ctrl+a
xdotool type --delay 5 "$work/home/Programme/Korvanex"
sleep 0.3
shot setup-4-folder
next
shot setup-5-summary
next
sleep 3  # the step runs without returning to the event loop; a debug build takes a while
shot setup-6-installing
next
shot setup-7-done
finish
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
    echo "setup did not end after Beenden" >&2
else
    wait "$pid" || echo "setup ended with status $?" >&2
fi
pid=
