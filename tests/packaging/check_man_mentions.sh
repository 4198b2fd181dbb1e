#!/usr/bin/env bash
# Checks that a manual page carries a date in its .TH line and that its text, as man shows it,
# names every term given (lines joined, so a term may run over a line break).
set -euo pipefail
page=$1
shift
if ! zcat -f "$page" | grep -Eq '^\.TH [^ ]+ [0-9]+ "[0-9]{4}-[0-9]{2}-[0-9]{2}"'; then
    echo "$page: the .TH line carries no date" >&2
    exit 1
fi
text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null | col -b | tr -s ' \n' '  ')
missing=0
for term in "$@"; do
    if ! grep -qF -- "$term" <<<"$text"; then
        echo "$page does not mention: $term" >&2
        missing=1
    fi
done
exit $missing
