#!/usr/bin/env bash
# The include check on a small tree: it names each refused include by file and line, in any
# folder but platform/, tests/, bench/ and fuzz/, and passes a tree without them.
set -euo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
cd "$tree"
git init -q .
put() { mkdir -p "$(dirname "$1")"; printf '%b' "$2" > "$1"; git add "$1"; }
put catalogue/a.cpp '#include "catalogue/a.h"\n\n#include <sys/mman.h>\n#include <cstdint>\n  #  include <unistd.h>\n'
put new_folder/b.h '#pragma once\n#include <csignal>\n'
put cli/c.cpp '#include <clocale>\n#include <string>\n#include "sys/own.h"\n// #include <fcntl.h> in a comment\n'
put platform/fs/d.cpp '#include <fcntl.h>\n#include <sys/stat.h>\n'
put tests/e.cpp '#include <unistd.h>\n'
put fuzz/f.cpp '#include <unistd.h>\n'
put bench/g.cpp '#include <sys/wait.h>\n'

status=0
output=$("$check" "$tree" 2>&1) || status=$?
fail() { echo "FAIL: $1"; echo "$output"; exit 1; }
[ "$status" -eq 1 ] || fail "exit $status, expected 1"
expected="catalogue/a.cpp:3 <sys/mman.h>
catalogue/a.cpp:5 <unistd.h>
new_folder/b.h:2 <csignal>"
found=$(sed -E 's/^check_includes: ([^ ]+) bindet (<[^>]+>) ein.*/\1 \2/' <<<"$output" | sort)
[ "$found" = "$expected" ] || fail "reported
$found
expected
$expected"

# Without those three the tree passes.
git rm -qf catalogue/a.cpp new_folder/b.h
output=$("$check" "$tree" 2>&1) || fail "a clean tree failed"
echo "ok"
