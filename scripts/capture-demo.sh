#!/usr/bin/env bash
# Runs the demo on a private Xvfb for a few seconds and saves what its window showed as a PNG.
# Usage: scripts/capture-demo.sh <output.png> [seconds] [build dir]
set -euo pipefail
output=${1:?usage: capture-demo.sh <output.png> [seconds] [build dir]}
seconds=${2:-3}
build_dir=${3:-build}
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

display_fd_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_fd_file" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$display_fd_file" ] && break
    sleep 0.1
done
display_number=$(head -n1 "$display_fd_file")
rm -f "$display_fd_file"
[ -n "$display_number" ] || { echo "capture-demo: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display_number"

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
sleep "$seconds"
import -window "$window" "$output"
echo "The demo ran for ${seconds} s on a virtual display; its window is saved in $output"
