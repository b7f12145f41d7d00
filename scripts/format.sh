#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Formats every C++ source and header of the project with clang-format 14 and
# the committed .clang-format, or with --check only names the files that are
# not formatted and exits 1. `cmake --build BUILD --target format` runs it.
# Either way it refuses a relative include ("../cli/CliStreams.h") in any
# file, tests and tools included, and exits 1 naming it; in the layers and
# modules the build itself refuses it too (cmake/CheckIncludes.cmake).
#
#   scripts/format.sh [--check]
set -euo pipefail
cd "$(dirname "$0")/.."

check=no
case "${1:-}" in
    --check) check=yes ;;
    "") ;;
    *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

# The formatting depends on the version; 14 is the one the tree is kept in.
format=$(command -v clang-format-14 || true)
if [ -z "$format" ]; then
    echo "format: clang-format-14 is not installed (apt-get install clang-format-14)" >&2
    exit 2
fi

# The tracked sources and the new ones not yet added; outside a git work tree
# (an unpacked source archive), every C++ file but those of the build folders.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' |
        while read -r f; do [ -f "$f" ] && echo "$f"; done)
else
    mapfile -t files < <(find . -path './build*' -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print |
        sed 's|^\./||' | sort)
fi
[ ${#files[@]} -gt 0 ] || exit 0

# Includes are written from the repository's root ("payment/Mac.h"). A
# relative one ("../cli/CliStreams.h") is found beside the including file,
# past the layer's own include folder, so the build would not refuse an
# include from a layer above: it is refused here, in either mode.
relative=$(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*/)?\.\.?/' "${files[@]}" || true)
if [ -n "$relative" ]; then
    echo "format: an include must be written from the repository's root (\"payment/Mac.h\"), not relative to its file:" >&2
    echo "$relative" >&2
    exit 1
fi

if [ "$check" = no ]; then
    "$format" -i "${files[@]}"
    exit 0
fi

# One clang-format process for all files: it names each file it would change.
status=0
report=$("$format" --dry-run --Werror --ferror-limit=1 "${files[@]}" 2>&1) || status=$?
mapfile -t unformatted < <(sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*clang-format-violations.*/\1/p' <<<"$report" | sort -u)
if [ ${#unformatted[@]} -gt 0 ]; then
    echo "format: not formatted with clang-format 14: ${unformatted[*]}; fix: cmake --build build --target format (or scripts/format.sh)" >&2
    exit 1
fi
if [ "$status" -ne 0 ]; then
    echo "format: clang-format failed: $report" >&2
    exit 1
fi
