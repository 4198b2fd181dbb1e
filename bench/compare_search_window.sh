#!/usr/bin/env bash
# The search window on a big collection, as a user works with it, against korvanex-cli search
# on the same register.
#
# Builds COUNT catalogues (default 300) with `korvanex-cli scan` from real trees of this
# machine, registers them, starts the real window under Xvfb, types each pattern into the
# pattern box, presses Enter and takes the window's CPU time until it is idle again; then the
# collapse, a scroll to the end, Escape in a running search and the start-up itself.
# For a pattern with at most one hit it also takes the wall time from the Enter key until the
# search has ended (the collapse button shows) and the window is idle, in runs paired with the
# wall time of `korvanex-cli search` (bench/window_wall.py presses the key and watches).
# Prints the figures and lines "ratio search_window <case>: X" (window CPU / command line CPU).
#
# usage: compare_search_window.sh [BIN_DIR]
#   COUNT=1000        catalogues in the collection
#   PATTERNS='*.h|-'  patterns to search in this order, separated by |; "-" leaves the box empty
#                     (the default, '*.h|einzelstueck.txt|*.h': many hits, the one hit, and the
#                     first search again after the collapses)
#   BENCH_DISPLAY=99  the X display to start Xvfb on
#   KEEP=DIR          build the collection in DIR and keep it (reused when it is there)
#   SETTINGS=FILE     search the catalogues of this register instead of building a collection
#                     (e.g. the one bench/make_collection.sh writes)
#   WALL=9            paired wall-time runs for each pattern with at most one hit (0: none)
set -euo pipefail
. "$(dirname "$0")/../scripts/lib.sh"
bin=$(cd "${1:-build-bench/bin}" && pwd)
count=${COUNT:-300}
IFS='|' read -r -a patterns <<< "${PATTERNS:-*.h|einzelstueck.txt|*.h}"
display=:${BENCH_DISPLAY:-99}
tick=$(getconf CLK_TCK)
wall_runs=${WALL:-9}
here=$(cd "$(dirname "$0")" && pwd)

for tool in Xvfb xdotool xdpyinfo python3; do
    command -v "$tool" > /dev/null || { echo "compare_search_window: $tool missing, skipped"; exit 0; }
done
[ -x "$bin/korvanex" ] && [ -x "$bin/korvanex-cli" ] ||
    { echo "compare_search_window: no korvanex in $bin, skipped"; exit 0; }

if [ -n "${KEEP:-}" ]; then
    work=$KEEP
    mkdir -p "$work"
else
    work=$(mktemp -d)
fi
prog=$work/prog
xvfb=
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2> /dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2> /dev/null || true
    [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

# ---- the collection: a few trees scanned once, catalogue i a copy of tree i mod n ----
build_collection() {
    trees=(/usr/include /usr/share/man /usr/lib/x86_64-linux-gnu /usr/share/doc /usr/local
        /usr/lib/gcc /usr/lib/llvm-14 /etc)
    mkdir -p "$work/trees" "$prog"
    scanned=()
    for tree in "${trees[@]}"; do
        [ -d "$tree" ] || continue
        out=$work/trees/$(echo "$tree" | tr / _).qmv
        [ -s "$out" ] || "$bin/korvanex-cli" scan --zip "$tree" "$out" > /dev/null 2>&1 || true
        [ -s "$out" ] && scanned+=("$out")
    done
    [ ${#scanned[@]} -gt 0 ] || { echo "compare_search_window: no tree could be scanned"; exit 1; }
    # The last catalogue holds the one file of that name, for a search with one hit.
    mkdir -p "$work/single/ordner"
    echo x > "$work/single/ordner/einzelstueck.txt"
    [ -s "$work/single.qmv" ] || "$bin/korvanex-cli" scan "$work/single" "$work/single.qmv" > /dev/null
    if [ ! -s "$ini" ] || [ "$(grep -c '^CDArchive[0-9]' "$ini")" != "$count" ]; then
        rm -f "$prog"/*.QMV
        {
            printf '[Sounds]\r\nEnabled=0\r\n[CDNames]\r\n'
            for i in $(seq "$count"); do printf 'CDName%d=CD %d\r\n' "$i" "$i"; done
            printf '[CDArchives]\r\n'
            for i in $(seq "$count"); do printf 'CDArchive%d=%s/CD%d.QMV\r\n' "$i" "$prog" "$i"; done
        } > "$ini"
        for i in $(seq $((count - 1))); do
            cp "${scanned[$(( (i - 1) % ${#scanned[@]} ))]}" "$prog/CD$i.QMV"
        done
        cp "$work/single.qmv" "$prog/CD$count.QMV"
    fi
    lines=$(cat "$prog"/*.QMV | tr -cd '\r' | wc -c)
    echo "collection: $count catalogues from ${#scanned[@]} trees, $lines lines"
}

ini=$prog/CDArchiv.ini
mkdir -p "$prog"
if [ -n "${SETTINGS:-}" ]; then
    cp "$SETTINGS" "$ini"
    count=$(grep -c '^CDArchive[0-9]' "$ini")
    echo "collection: the $count catalogues of $SETTINGS"
else
    build_collection
fi
cp "$bin/korvanex" "$prog/"

# ---- the command line ----
# Best CPU seconds (user + system) of three runs.
cli_cpu() {
    local best=
    for _ in 1 2 3; do
        /usr/bin/time -f '%U %S' -o "$work/time" \
            "$bin/korvanex-cli" search --settings "$ini" -- "$1" > "$work/rows" || true
        local t
        t=$(awk '{ printf "%.3f", $1 + $2 }' "$work/time")
        if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; fi
    done
    echo "$best"
}

# ---- the window ----
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status"; }
# Waits until the window used no CPU for 0.6 s; prints its CPU ticks then.
wait_idle() {
    local last now quiet=0
    last=$(cpu_ticks)
    while [ $quiet -lt 12 ]; do
        sleep 0.05
        now=$(cpu_ticks)
        if [ "$now" = "$last" ]; then quiet=$((quiet + 1)); else quiet=0; last=$now; fi
    done
    echo "$last"
}
seconds() { awk -v t="$1" -v k="$tick" 'BEGIN { printf "%.2f", t / k }'; }

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display QT_QPA_PLATFORM=xcb
for _ in $(seq 50); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done

"$prog/korvanex" > /dev/null 2>&1 &
pid=$!
win=$(wait_for_window '^Korvanex$' 200 0.05)
[ -n "$win" ] || { echo "compare_search_window: the window did not show"; exit 1; }
start=$(wait_idle)
echo "start-up with $count register entries: $(seconds "$start") s CPU, RSS $(( $(rss_kib) / 1024 )) MiB"
eval "$(xdotool getwindowgeometry --shell "$win")"  # X, Y of the window

# search PATTERN: types it, presses Enter, waits for idle; sets ticks, rows, rss_before, rss_after.
search() {
    xdotool mousemove $((X + 205)) $((Y + 83)) click 1
    xdotool key ctrl+a BackSpace
    [ -z "$1" ] || xdotool type --delay 10 -- "$1"
    sleep 0.3
    local before
    before=$(wait_idle)
    rss_before=$(rss_kib)
    xdotool key Return
    sleep 0.2
    ticks=$(( $(wait_idle) - before ))
    rss_after=$(rss_kib)
}
# collapse: clicks the collapse button; sets ticks and rss_after.
collapse() {
    local before
    before=$(wait_idle)
    xdotool mousemove $((X + 397)) $((Y + 187)) click 1
    sleep 0.2
    ticks=$(( $(wait_idle) - before ))
    rss_after=$(rss_kib)
}

# Wall seconds of one `korvanex-cli search` (default threads, output into a file).
cli_wall() {
    local begin end
    begin=$(date +%s%N)
    "$bin/korvanex-cli" search --settings "$ini" -- "$1" > "$work/rows" || true
    end=$(date +%s%N)
    awk -v b="$begin" -v e="$end" 'BEGIN { printf "%.3f", (e - b) / 1e9 }'
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# wall_pairs PATTERN: WALL alternated runs of the command line and of the window, each window
# run from the closed window (the collapse button hidden) to the button shown again and the
# window idle. Expects the window showing PATTERN's hits; sets cli_wall_s, ended_s, idle_s.
wall_pairs() {
    local button_x=$((X + 397)) button_y=$((Y + 187)) clis=() endeds=() idles=() out
    python3 "$here/window_wall.py" capture "$button_x" "$button_y" "$work/end.raw"
    collapse
    python3 "$here/window_wall.py" capture "$button_x" "$button_y" "$work/closed.raw"
    ! cmp -s "$work/end.raw" "$work/closed.raw" ||
        { echo "compare_search_window: the collapse button is not at $button_x, $button_y"; exit 1; }
    for i in $(seq "$wall_runs"); do
        [ "$i" = 1 ] || collapse
        clis+=("$(cli_wall "${1:-*.*}")")
        xdotool mousemove $((X + 205)) $((Y + 83)) click 1
        xdotool key ctrl+a BackSpace
        [ -z "$1" ] || xdotool type --delay 10 -- "$1"
        sleep 0.3
        wait_idle > /dev/null
        out=$(python3 "$here/window_wall.py" enter "$pid" "$button_x" "$button_y" "$work/end.raw")
        endeds+=("$(echo "$out" | awk '{ print $2 }')")
        idles+=("$(echo "$out" | awk '{ print $4 }')")
    done
    cli_wall_s=$(median "${clis[@]}")
    ended_s=$(median "${endeds[@]}")
    idle_s=$(median "${idles[@]}")
    echo "  wall from Enter, median of $wall_runs pairs: search ended ${ended_s} s, window idle" \
        "${idle_s} s; korvanex-cli ${cli_wall_s} s (window idle: ${idles[*]}; cli: ${clis[*]})"
}

goals=()
# goal TEXT CONDITION...: records "goal TEXT: met" or "missed" by an awk condition.
goal() {
    local text=$1; shift
    if awk "BEGIN { exit !($*) }"; then goals+=("goal $text: met"); else goals+=("goal $text: MISSED"); fi
}

ratios=()
for pattern in "${patterns[@]}"; do
    [ "$pattern" = - ] && pattern=
    cli=$(cli_cpu "${pattern:-*.*}")
    rows=$(wc -l < "$work/rows")
    search "$pattern"
    window=$(seconds "$ticks")
    per_row=$(awk -v a="$rss_after" -v b="$rss_before" -v r="$rows" \
        'BEGIN { if (r > 0) printf "%.0f", (a - b) * 1024 / r; else print "-" }')
    ratio=$(awk -v a="$window" -v b="$cli" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
    printf "pattern %-8s %8d rows  window %6.2f s CPU  korvanex-cli %5.2f s  ratio %s  " \
        "'${pattern:-*.*}'" "$rows" "$window" "$cli" "$ratio"
    printf "RSS +%d MiB (%s bytes per row)\n" $(( (rss_after - rss_before) / 1024 )) "$per_row"
    ratios+=("ratio search_window ${pattern:-*.*}: $ratio")
    searched_rss=$rss_after
    if [ "$rows" -gt 1000 ]; then
        goal "'${pattern:-*.*}' at most 3 x korvanex-cli + 0.3 s" "$window <= 3 * $cli + 0.3"
        goal "'${pattern:-*.*}' at most 100 bytes per row" "$per_row <= 100"
    elif [ "$rows" -le 1 ]; then
        goal "'${pattern:-*.*}' at most korvanex-cli + 0.15 s" "$window <= $cli + 0.15"
        if [ "$wall_runs" -gt 0 ]; then
            wall_pairs "$pattern"
            goal "'${pattern:-*.*}' idle from Enter at most korvanex-cli's wall time + 0.3 s" \
                "$idle_s <= $cli_wall_s + 0.3"
            ratios+=("ratio search_window wall from Enter ${pattern:-*.*}: $(awk -v a="$idle_s" \
                -v b="$cli_wall_s" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')")
        fi
    fi

    if [ "$rows" -gt 1000 ]; then
        # Scrolling to the last row: a click into the list, then Ctrl+End.
        before=$(wait_idle)
        xdotool mousemove $((X + 100)) $((Y + 260)) click 1
        xdotool key ctrl+End
        sleep 0.2
        echo "  scroll to the end: $(seconds $(( $(wait_idle) - before ))) s CPU"
    fi
    search_rss=$rss_before
    collapse
    echo "  collapse: $(seconds "$ticks") s CPU, RSS $(( searched_rss / 1024 )) -> $(( rss_after / 1024 )) MiB (before the search $(( search_rss / 1024 )) MiB)"
    goal "collapse after '${pattern:-*.*}' under 0.1 s" "$(seconds "$ticks") < 0.1"
    goal "collapse after '${pattern:-*.*}' gives the memory back" \
        "$rss_after - $search_rss <= 16 * 1024"
done

# Escape in a search over everything: the CPU used from the key to idle.
wait_idle > /dev/null
xdotool mousemove $((X + 205)) $((Y + 83)) click 1
xdotool key ctrl+a BackSpace Return
sleep 0.3
running=$(cpu_ticks)
sleep 0.1
before=$(cpu_ticks)
xdotool key Escape
escape=$(seconds $(( $(wait_idle) - before )))
if [ "$before" -gt "$running" ]; then
    echo "Escape 0.4 s into a search of '*.*': $escape s CPU until idle"
    goal "Escape ends the search within 0.1 s" "$escape < 0.1"
else
    echo "Escape: the search of '*.*' was over within 0.4 s, nothing to stop"
fi
collapse

printf '%s\n' "${goals[@]}" "${ratios[@]}"
