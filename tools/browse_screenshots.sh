#!/usr/bin/env bash
# Pictures of the browsing screens (category grids, channel list with guide lines, guide sheet,
# movie and series grids, series detail, search results) taken from the real application against
# an in-process demo panel, under a virtual display: tools/browse_screenshots.sh [BUILD_DIR] [OUT_DIR].
# Prints the path of every PNG.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
OUT=${2:-$ROOT/build/screenshots}
SHOTS="$BUILD/tests/ui/orv_browse_shots"
cmake --build "$BUILD" --target orv_browse_shots
mkdir -p "$OUT"

. "$ROOT/tools/virtual_display.sh"

"$SHOTS" "$OUT"
