#!/usr/bin/env bash
# Runs the demo on a private Xvfb for a few seconds and saves what its window showed as a PNG.
# Usage: scripts/capture-demo.sh <output.png> [seconds] [build dir] [key]
# A key (an X key name: F1 shows the overlay) is pressed in the window when it appears.
set -euo pipefail
output=${1:?usage: capture-demo.sh <output.png> [seconds] [build dir] [key]}
seconds=${2:-3}
build_dir=${3:-build}
key=${4:-}
cd "$(dirname "$0")/.."
case "$output" in /*) ;; *) output="$PWD/$output" ;; esac
mkdir -p "$(dirname "$output")"

xvfb_pid=""
demo_pid=""
cleanup() {
    [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

source scripts/start-xvfb.sh

# A failure dialog would wait for an answer nobody gives: print it instead.
VELMORA_MESSAGE_BOX=print "$build_dir/bin/velmora_demo" &
demo_pid=$!

window=""
for _ in $(seq 100); do
    window=$(xdotool search --name '^Velmora$' 2>/dev/null | head -n1) && [ -n "$window" ] && break
    kill -0 "$demo_pid" 2>/dev/null || { wait "$demo_pid" || true; echo "capture-demo: the demo ended before its window appeared" >&2; exit 1; }
    sleep 0.1
done
[ -n "$window" ] || { echo "capture-demo: no window titled Velmora appeared" >&2; exit 1; }
[ -z "$key" ] || xdotool windowfocus --sync "$window" key "$key"
sleep "$seconds"
import -window "$window" "$output"
echo "The demo ran for ${seconds} s on a virtual display; its window is saved in $output"
