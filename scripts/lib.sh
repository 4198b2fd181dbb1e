# Helpers of the benchmark and screenshot scripts; source it, do not run it.

# The wall clock in nanoseconds.
now_ns() { date +%s%N; }

# best_of COMMAND...: runs COMMAND $runs times and prints the fastest wall time in
# nanoseconds. Its output is dropped, its error output too while best_of_quiet=1; a failing
# run is timed like any other.
best_of() {
    local best= start end t
    for _ in $(seq "$runs"); do
        start=$(now_ns)
        if [ "${best_of_quiet:-0}" = 1 ]; then
            "$@" >/dev/null 2>&1 || true
        else
            "$@" >/dev/null
        fi
        end=$(now_ns)
        t=$((end - start))
        if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
    done
    echo "$best"
}

# wait_for_window TITLE [TRIES] [PAUSE]: prints the id of the first visible window whose title
# matches the pattern TITLE, looking TRIES times (100) PAUSE seconds (0.1) apart; prints
# nothing when none shows.
wait_for_window() {
    local title=$1 tries=${2:-100} pause=${3:-0.1} win=
    for _ in $(seq "$tries"); do
        win=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -1 || true)
        [ -n "$win" ] && break
        sleep "$pause"
    done
    echo "$win"
}

# await_main_window: waits for the search window to show and settle, then sets win to its id
# and X, Y, WIDTH, HEIGHT to its place; ends the script when it does not show.
await_main_window() {
    win=$(wait_for_window '^Korvanex$')
    [ -n "$win" ] || { echo "korvanex did not show its window"; exit 1; }
    sleep 0.8
    eval "$(xdotool getwindowgeometry --shell "$win")"
}

# start_search_window: starts "$prog/korvanex" in the background, sets pid to its process and
# waits for its search window as await_main_window does.
start_search_window() {
    "$prog/korvanex" >/dev/null 2>&1 &
    pid=$!
    await_main_window
}
