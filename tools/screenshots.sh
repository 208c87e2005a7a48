#!/usr/bin/env bash
# Draws the shell's screens in their main states under a virtual display and saves one PNG per
# state: tools/screenshots.sh [BUILD_DIR] [OUT_DIR]. Uses the preview program with stand-in
# holders (so every state can be set up); each picture is the window's own frame, taken by the
# preview once blur, glows and dialogs have settled.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
OUT=${2:-$ROOT/build/screenshots}
PREVIEW="$BUILD/tests/ui/orv_ui_preview"
cmake --build "$BUILD" --target orv_ui_preview
mkdir -p "$OUT"

. "$ROOT/tools/virtual_display.sh"

shot() {  # scenario width height
    local name="$1-$2"
    "$PREVIEW" "$1" "$2" "$3" "$OUT/$name.png"
    echo "$OUT/$name.png"
}

shot login-1 900 1000
shot login-3 900 1000
shot login-1-error 900 1000
shot login-3-error 900 1000
shot login-loading 900 1000
shot home 400 800
shot home 800 800
shot home 1200 800
shot home 1920 1080
shot settings 800 900
shot settings 1200 900
shot update 900 800
shot update-forced 900 800
