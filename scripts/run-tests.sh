#!/usr/bin/env bash
# Runs the whole test suite of one build folder: offscreen tests need nothing, window tests
# get a private Xvfb on a free display with openbox as window manager (without one, minimise
# and maximise do nothing). Both are ended by their process ids when the run ends.
set -euo pipefail
build_dir=${1:-build}
shift || true

xvfb_pid=""
wm_pid=""
cleanup() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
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
[ -n "$display_number" ] || { echo "run-tests: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display_number"
openbox >/dev/null 2>&1 &
wm_pid=$!
sleep 0.5

ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" "$@"
