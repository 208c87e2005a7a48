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

XVFB_PID=""
if [ -z "${DISPLAY:-}" ]; then
    for n in $(seq 60 99); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
        XVFB_PID=$!
        export DISPLAY=":$n"
        for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
        break
    done
fi
trap '[ -n "$XVFB_PID" ] && kill $XVFB_PID 2>/dev/null || true' EXIT

"$SHOTS" "$OUT"
