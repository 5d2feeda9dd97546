#!/usr/bin/env bash
# Runs the whole test suite of one build folder: offscreen tests need nothing, window tests
# get a private Xvfb on a free display with openbox as window manager (without one, minimise
# and maximise do nothing). Both are ended by their process ids when the run ends.
set -euo pipefail
build_dir=${1:-build}
shift || true

xvfb_pid=""
wm_pid=""
# The shader cache of the run is a temporary one, never the user's.
export XDG_CACHE_HOME
XDG_CACHE_HOME=$(mktemp -d)
cleanup() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$XDG_CACHE_HOME"
}
trap cleanup EXIT

source "$(dirname "$0")/start-xvfb.sh"
openbox >/dev/null 2>&1 &
wm_pid=$!
sleep 0.5

ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" "$@"
