#!/usr/bin/env bash
# pkg_config_test.sh <install prefix> <probe source> <example folder> <work dir> <c++ compiler> [extra flags...]
# Builds the probe and the triangle example with nothing but the flags pkg-config gives for
# the installed libraries, and runs both offscreen.
set -euo pipefail
prefix=$1
probe=$2
example_dir=$3
work_dir=$4
compiler=$5
shift 5

export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
# pkg-config gives no run path: shared libraries of the prefix are found through the loader.
export LD_LIBRARY_PATH="$prefix/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
export SDL_VIDEODRIVER=offscreen
rm -rf "$work_dir"
mkdir -p "$work_dir"

# build <output> <source> <packages...>
build() {
    local output=$1 source=$2
    shift 2
    local flags
    flags=$(pkg-config --cflags --libs "$@")
    echo "pkg-config $*: $flags"
    # shellcheck disable=SC2086 # the flags are words on purpose
    "$compiler" -std=c++17 "${extra_flags[@]}" "$source" $flags -o "$work_dir/$output"
}
extra_flags=("$@")

build pkg_config_probe "$probe" velmora-d3dx11 velmora-dxerr velmora-xnamath
"$work_dir/pkg_config_probe"

build triangle "$example_dir/triangle.cpp" velmora-d3dx11 velmora-win32_main
cp "$example_dir/triangle.hlsl" "$work_dir"
cd "$work_dir"
output=$(./triangle 3)
echo "$output"
[ "$output" = "centre pixel: 255 255 0 255" ] || { echo "pkg_config_test: expected the yellow triangle at the centre" >&2; exit 1; }
