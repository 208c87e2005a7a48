#!/usr/bin/env bash
# Starts the demo panel on a free loopback port, then the application against it; closing the
# window stops the panel.
set -euo pipefail
BUILD=$1
shift
PANEL="$BUILD/tools/demo_panel/orv-demo-panel"
PORT_FILE=$(mktemp)
"$PANEL" --port 0 --port-file "$PORT_FILE" --media-dir "${XDG_CACHE_HOME:-$HOME/.cache}/orv-demo-panel" &
PANEL_PID=$!
trap 'kill $PANEL_PID 2>/dev/null || true; rm -f "$PORT_FILE"' EXIT
for _ in $(seq 100); do [ -s "$PORT_FILE" ] && break; sleep 0.1; done
PORT=$(cat "$PORT_FILE")
echo "Demo panel on http://127.0.0.1:$PORT  (username: demo  password: demo)"
"$BUILD/src/app/orv-player" --config-base-url "http://127.0.0.1:$PORT/v1" --config-project demo \
    --config-api-key demo "$@"
