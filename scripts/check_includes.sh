#!/usr/bin/env bash
# Fails when a product file outside platform/ includes a system header of POSIX or Linux:
# system calls are made in platform/ only, behind its helpers, so that the catalogue core, the
# register, the windows, the command line and the installer stay plain C++ and Qt.
#
# Checked: every tracked .cpp/.h file outside platform/, tests/, bench/ and fuzz/ (a new
# folder is checked without being named here). Tests, benchmarks and fuzz targets are not
# checked: they build their fixtures with the system's own calls (child processes, FIFOs,
# permissions, file-size limits, mounts), which the programs never need, and they ship in no
# program.
#
# Refused: <unistd.h>, <fcntl.h>, <sys/...>, <linux/...>, and the other POSIX headers
# <signal.h>/<csignal>, <dirent.h>, <pwd.h>, <grp.h>, <poll.h>, <termios.h>, <spawn.h>,
# <dlfcn.h>, <mntent.h>, <malloc.h>, <locale.h> (for newlocale/uselocale; <clocale> stays
# allowed) and <utime.h>.
#
# Usage: scripts/check_includes.sh [TREE]   (TREE: a git work tree, the repository by default)
set -euo pipefail
tree=${1:-"$(dirname "$0")/.."}
cd "$tree"
forbidden='(unistd\.h|fcntl\.h|sys/[^>]*|linux/[^>]*|signal\.h|csignal|dirent\.h|pwd\.h|grp\.h|poll\.h|termios\.h|spawn\.h|dlfcn\.h|mntent\.h|malloc\.h|locale\.h|utime\.h)'
status=0
while IFS= read -r f; do
    while IFS=: read -r line text; do
        header=$(sed -E 's/.*<([^>]*)>.*/\1/' <<<"$text")
        echo "check_includes: $f:$line bindet <$header> ein; Systemaufrufe gehören hinter eine Hilfe in platform/" >&2
        status=1
    done < <(grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<$forbidden>" "$f" || true)
done < <(git ls-files -- '*.cpp' '*.h' ':!:platform/' ':!:tests/' ':!:bench/' ':!:fuzz/')
exit "$status"
