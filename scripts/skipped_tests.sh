#!/usr/bin/env bash
# Lists the tests of the last ctest run in BUILD_DIR that skipped themselves, each with the
# reason it gave (GTEST_SKIP() << "..."), so that a skip never passes for a pass.
#   scripts/skipped_tests.sh BUILD_DIR
set -euo pipefail
log=${1:?usage: $0 BUILD_DIR}/Testing/Temporary/LastTest.log
[ -f "$log" ] || exit 0
awk '
    /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name); reason = ""; inReason = 0; next }
    /: Skipped$/ { inReason = 1; next }
    inReason && /^\[  SKIPPED \]/ { inReason = 0 }
    inReason { reason = reason (reason == "" ? "" : " ") $0; next }
    /^Skip regular expression found in output/ { skipped[++count] = name "\t" (reason == "" ? "(no reason given)" : reason) }
    END {
        if (count == 0) exit
        printf "\n%d test(s) skipped:\n", count
        for (i = 1; i <= count; ++i) {
            split(skipped[i], parts, "\t")
            printf "  %s: %s\n", parts[1], parts[2]
        }
    }
' "$log"
