#!/usr/bin/env bash
# Starts the demo from the repository root, where it finds its shader and model. Without a
# display it runs the demo on a virtual one for a few seconds and saves the picture instead.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec build/bin/velmora_demo
fi
echo "No display found: running the demo on a virtual display." >&2
exec scripts/capture-demo.sh out/demo.png 3 build
