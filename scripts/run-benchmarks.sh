#!/usr/bin/env bash
# Runs every benchmark program of a build folder in turn; each prints its own figures and ratios.
set -euo pipefail
build_dir=${1:-build}
cd "$(dirname "$0")/.."
status=0
for bench in "$build_dir"/bin/bench_*; do
    [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} "$bench" || status=1
done
exit $status
