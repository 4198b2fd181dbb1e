#!/usr/bin/env bash
# Runs every fuzz target in BUILD/bin for SECONDS each, on its corpus in BUILD/corpus/<target>
# (kept between runs) and the seeds of fuzz/make_seeds.sh. Prints one line per target; a crash,
# a wrong result or a timeout leaves its input in BUILD/artifacts/ and fails the run.
#   fuzz/run.sh BUILD SECONDS
set -euo pipefail
build=$1
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
seeds="$build/seeds"
rm -rf "$seeds"
"$here/make_seeds.sh" "$seeds"
mkdir -p "$build/artifacts"
status=0
for program in "$build"/bin/*_fuzz; do
    target=$(basename "$program")
    seedDir="$seeds/${target/_tiny/}"  # the tiny reader takes the reader's seeds
    corpus="$build/corpus/$target"
    mkdir -p "$corpus"
    log="$build/artifacts/$target.log"
    result=ok
    # -timeout: one input may take at most 5 s (the matcher's time bound among them).
    "$program" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$target-" "$corpus" "$seedDir" >"$log" 2>&1 ||
        { result="FEHLER (siehe $log)"; status=1; }
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    printf '%-28s %4ss %10s Eingaben, Korpus %5s  %s\n' "$target" "$seconds" "${runs:-?}" \
        "$(find "$corpus" -type f | wc -l)" "$result"
done
exit "$status"
