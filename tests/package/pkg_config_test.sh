#!/usr/bin/env bash
# pkg_config_test.sh <install prefix> <probe source> <work dir> <c++ compiler> [extra flags...]
# Builds the probe with the flags pkg-config gives for the installed stand-ins, and runs it.
set -euo pipefail
prefix=$1
probe=$2
work_dir=$3
compiler=$4
shift 4

export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
flags=$(pkg-config --cflags --libs velmora-d3dx11 velmora-dxerr velmora-xnamath)
echo "pkg-config: $flags"
mkdir -p "$work_dir"
# shellcheck disable=SC2086 # the flags are words on purpose
"$compiler" -std=c++17 "$@" "$probe" $flags -o "$work_dir/pkg_config_probe"
# pkg-config gives no run path: shared libraries of the prefix are found through the loader.
LD_LIBRARY_PATH="$prefix/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" SDL_VIDEODRIVER=offscreen "$work_dir/pkg_config_probe"
