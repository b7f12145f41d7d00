#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Takes pictures of the Keymint window, with its menu and status bars, and of
# its workbench window on a virtual X display, and writes them to
# docs/keymint.png and docs/workbench.png (or the files given as arguments),
# and pictures of single workbench tabs to docs/dukpt.png, docs/keyblock.png
# and docs/transaction.png.
#   scripts/screenshot.sh [WINDOW.png [WORKBENCH.png]]
# Builds what is missing first, in $BUILD_DIR (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${BUILD_DIR:-build}
OUTPUT=${1:-docs/keymint.png}
WORKBENCH=${2:-docs/workbench.png}

for tool in cmake xvfb-run; do
    command -v "$tool" >/dev/null || { echo "screenshot: $tool is missing (./keymint.sh test installs it)" >&2; exit 1; }
done

if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$BUILD_DIR" --target keymint_screenshot keymint_tab_screenshot

mkdir -p "$(dirname "$OUTPUT")" "$(dirname "$WORKBENCH")"
# The pictures start from a first run, whatever the user's settings hold.
XDG_CONFIG_HOME=$(mktemp -d)
export XDG_CONFIG_HOME
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
# The window on a real X server (Xvfb, 24-bit colour), drawn by Qt itself.
env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$BUILD_DIR/tests/app/keymint_screenshot" "$OUTPUT" "$WORKBENCH"
env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$BUILD_DIR/tests/app/keymint_tab_screenshot" dukpt=docs/dukpt.png keyblock=docs/keyblock.png \
    transaction=docs/transaction.png
echo "screenshot: wrote $OUTPUT, $WORKBENCH, docs/dukpt.png, docs/keyblock.png and docs/transaction.png"
