#!/usr/bin/env bash
# run_triangle.sh <source dir> <build dir> <program path in build dir> [cmake options...]
# Configures and builds a project that contains the triangle example, runs the example
# offscreen for three frames and checks that the centre of the picture is the triangle's yellow;
# then runs it where its shader file is missing and checks that it says so and fails.
set -euo pipefail
source_dir=$1
build_dir=$2
program=$3
shift 3

rm -rf "$build_dir"
cmake -S "$source_dir" -B "$build_dir" "$@" >"$build_dir.configure.log" 2>&1 ||
    { cat "$build_dir.configure.log"; exit 1; }
cmake --build "$build_dir" --target triangle >"$build_dir.build.log" 2>&1 ||
    { tail -n 50 "$build_dir.build.log"; exit 1; }

program_path=$(realpath "$build_dir/$program")
export SDL_VIDEODRIVER=offscreen

cd "$(dirname "$program_path")"
output=$("$program_path" 3)
echo "$output"
[ "$output" = "centre pixel: 255 255 0 255" ] || { echo "run_triangle: expected the yellow triangle at the centre" >&2; exit 1; }

mkdir -p "$build_dir/no-shader"
cd "$build_dir/no-shader"
status=0
message=$("$program_path" 3 2>&1) || status=$?
echo "$message"
[ "$status" -eq 1 ] && [[ "$message" == *"D3DX11CompileFromFileA failed (0x887C0002)"* ]] ||
    { echo "run_triangle: expected exit code 1 and the failed compile call, got $status" >&2; exit 1; }
