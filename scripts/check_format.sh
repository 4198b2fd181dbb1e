#!/usr/bin/env bash
# Fails when a C++ file of the tree differs from what clang-format makes of it (.clang-format).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "check_format: clang-format fehlt" >&2; exit 1; }
status=0
while IFS= read -r f; do
    if ! clang-format --style=file "$f" | cmp -s - "$f"; then
        echo "check_format: $f ist nicht formatiert (clang-format -i $f)" >&2
        status=1
    fi
done < <(git ls-files '*.cpp' '*.h')
exit "$status"
