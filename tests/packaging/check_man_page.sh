#!/usr/bin/env bash
# Renders a manual page with man -l and fails on any warning of groff or man, or on a page that
# comes out without its sections.
set -euo pipefail
page=$1
shift
err=$(mktemp)
trap 'rm -f "$err"' EXIT
out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>"$err")
if [ -s "$err" ]; then
    echo "man -l $page warns:" >&2
    cat "$err" >&2
    exit 1
fi
for heading in "$@"; do
    if ! grep -q "^$heading" <<<"$out"; then
        echo "man -l $page: no section $heading" >&2
        exit 1
    fi
done
