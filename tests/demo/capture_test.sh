#!/usr/bin/env bash
# capture_test.sh <build dir>: scripts/capture-demo.sh makes the folder of its picture and
# leaves a PNG of the demo's window there.
set -euo pipefail
build_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
picture=$scratch/not/there/yet/demo.png
scripts/capture-demo.sh "$picture" 2 "$build_dir"
[ "$(head -c 8 "$picture" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
    { echo "capture_test: $picture is not a PNG" >&2; exit 1; }
