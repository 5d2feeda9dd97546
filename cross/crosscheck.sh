#!/usr/bin/env bash
# Builds Velmora twice, natively (our Direct3D 11 on OpenGL) and as a Windows program (the
# system's headers; run under Wine, whose Direct3D 11 runs on the same Mesa driver), runs both
# on one virtual display, and prints and writes the table of figures.
#   cross/crosscheck.sh [build-dir]       (default: build-cross under the repository root)
# Environment: CROSSCHECK_ROUNDS (demo runs of each build, alternating; default 3),
# CROSSCHECK_SECONDS (measured seconds per demo run; default 5).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-cross}")
rounds=${CROSSCHECK_ROUNDS:-3}
seconds=${CROSSCHECK_SECONDS:-5}
warm_up=2
out=$build/crosscheck
jobs=$(nproc)

if [ "${CROSSCHECK_IN_DISPLAY:-}" != 1 ]; then
  "$root/scripts/install-deps.sh"
  "$root/cross/install-deps.sh"

  echo "== Native build" >&2
  cmake -S "$root" -B "$build/native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_CROSSCHECK=ON \
    -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCHMARKS=OFF >/dev/null
  cmake --build "$build/native" -j "$jobs" --target velmora_demo velmora_scenes velmora_d3dx11_checks velmora_demo_probe velmora_picture_diff velmora_msglog

  echo "== Windows build" >&2
  "$root/cross/build-assimp.sh" "$build"
  cmake -S "$root" -B "$build/windows" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cross/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DVELMORA_CROSSCHECK=ON -DVELMORA_ASSIMP_PREFIX="$build/assimp/install" \
    -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCHMARKS=OFF >/dev/null
  # Everything, since the install below takes every library.
  cmake --build "$build/windows" -j "$jobs"

  # The triangle example as a user builds it for Windows: against an install of the Windows
  # build, found through Velmora_DIR (and the cross-built Assimp the framework links, through
  # assimp_DIR and the empty draco package it asks for), with the system's Win32 and Direct3D 11
  # headers.
  echo "== Triangle example against the installed Windows package" >&2
  cmake --install "$build/windows" --prefix "$build/windows-install" >/dev/null
  cmake -S "$root/examples/triangle" -B "$build/triangle-windows" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cross/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DVelmora_DIR="$build/windows-install/lib/cmake/Velmora" \
    -Dassimp_DIR="$build/assimp/install/lib/cmake/assimp-5.2" -Ddraco_DIR="$build/assimp/no-draco" >/dev/null
  cmake --build "$build/triangle-windows"

  # Both builds run on one display of their own, of the same size and depth.
  CROSSCHECK_IN_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$build"
fi

source "$root/cross/wine-env.sh"
wine_use_prefix "$build"
wine_prepare_prefix
# One Wine server for the whole run, as a Windows desktop has its system running before a
# program starts; it is stopped (for this prefix only) however the run ends.
wineserver --persistent
trap 'wineserver -k 2>/dev/null || true' EXIT

cd "$root"
rm -rf "$out"
mkdir -p "$out/native" "$out/windows"
native_bin=$build/native/bin
windows_bin=$build/windows/bin
diff_tool=$native_bin/velmora_picture_diff

echo "== D3DX11 checks" >&2
"$native_bin/velmora_d3dx11_checks" > "$out/native/d3dx11-checks.txt" 2>/dev/null || true
wine "$windows_bin/velmora_d3dx11_checks.exe" > "$out/windows/d3dx11-checks.txt" 2>/dev/null || true
grep -h '^FAILED' "$out/native/d3dx11-checks.txt" "$out/windows/d3dx11-checks.txt" >&2 || true

echo "== Triangle example" >&2
triangle_pixel=$(cd "$build/triangle-windows" && wine ./triangle.exe 3 2>/dev/null | tr -d '\r' || true)
echo "${triangle_pixel:-no output}" >&2

echo "== Picture scenes" >&2
"$native_bin/velmora_scenes" "$out/native" >/dev/null
wine "$windows_bin/velmora_scenes.exe" "$(winepath -w "$out/windows")" >/dev/null

# One run of the demo driver: "<build> <round>". Notes the launch time, the result file and the
# peak resident memory; the first round also screenshots the first frame's picture.
run_demo() {
  local build_name=$1 round=$2
  local result=$out/$build_name/demo-$round.txt memory=$out/$build_name/demo-$round.mem
  local command
  if [ "$build_name" = native ]; then
    command=("$native_bin/velmora_demo_probe" "$result" "$warm_up" "$seconds")
  else
    command=(wine "$windows_bin/velmora_demo_probe.exe" "$(winepath -w "$result")" "$warm_up" "$seconds")
  fi
  rm -f "$result"
  date +%s%N > "$out/$build_name/demo-$round.start"
  /usr/bin/time -f %M -o "$memory" "${command[@]}" &
  local runner=$!
  local waited=0
  until grep -q '^first_present_unix_ns' "$result" 2>/dev/null; do
    sleep 0.05
    waited=$((waited + 1))
    if [ $waited -gt 1200 ] || ! kill -0 $runner 2>/dev/null; then
      echo "crosscheck: the $build_name demo showed no frame" >&2
      wait $runner || true
      return 1
    fi
  done
  if [ "$round" = 1 ]; then
    sleep 1
    local window
    window=$(xdotool search --onlyvisible --name '^Velmora$' | head -n 1)
    import -window "$window" "$out/$build_name/demo_first_frame.png"
  fi
  wait $runner
}

echo "== Demo, $rounds rounds of each build, alternating" >&2
for round in $(seq 1 "$rounds"); do
  run_demo native "$round"
  run_demo windows "$round"
done

# The figures of one build: "<fps> <ms to first present> <peak MB>" as medians over the rounds.
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
figures() {
  local build_name=$1 fps=() first=() memory=()
  for round in $(seq 1 "$rounds"); do
    local dir=$out/$build_name
    fps+=("$(awk '/^frames/ { f = $2 } /^seconds/ { s = $2 } END { printf "%.1f", f / s }' "$dir/demo-$round.txt")")
    first+=("$(awk -v start="$(cat "$dir/demo-$round.start")" '/^first_present_unix_ns/ { printf "%.0f", ($2 - start) / 1e6 }' "$dir/demo-$round.txt")")
    memory+=("$(awk 'END { printf "%.1f", $1 / 1024 }' "$dir/demo-$round.mem")")
  done
  echo "$(printf '%s\n' "${fps[@]}" | median) $(printf '%s\n' "${first[@]}" | median) $(printf '%s\n' "${memory[@]}" | median)"
}

# The message logger, under a window manager of its own (minimise and maximise need one),
# driven by the same X input natively and under Wine; its logs are compared step by step.
echo "== Window messages" >&2
openbox >/dev/null 2>&1 &
openbox_pid=$!
sleep 1
cross/msglog/drive.sh "$out/native/msglog.txt" "$native_bin/velmora_msglog" "$out/native/msglog.txt" >&2 || true
cross/msglog/drive.sh "$out/windows/msglog.txt" wine "$windows_bin/velmora_msglog.exe" "$(winepath -w "$out/windows/msglog.txt")" >&2 || true
kill "$openbox_pid" 2>/dev/null || true
cross/msglog/compare.sh "$out/native/msglog.txt" "$out/windows/msglog.txt" > "$out/msglog-comparison.txt" || true

table=$out/crosscheck.md
{
  echo "# Cross-check: native build against the Windows build under Wine"
  echo
  echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) CPUs, Mesa $(dpkg-query -W -f='${Version}' libgl1-mesa-dri) (llvmpipe)"
  echo "$(wine --version 2>/dev/null), $rounds alternating rounds of ${seconds} s each; medians."
  echo
  echo "| Scene | Pixels differing by more than 2/255 | Share | Goal <= 0.5 % |"
  echo "|---|---:|---:|---|"
  for picture in "$out"/native/*.png; do
    name=$(basename "$picture" .png)
    read -r differing total percent < <("$diff_tool" "$picture" "$out/windows/$name.png")
    verdict=met
    awk -v p="$percent" 'BEGIN { exit !(p > 0.5) }' && verdict="**not met**"
    echo "| $name | $differing of $total | $percent % | $verdict |"
  done
  echo
  passed() { echo "$(grep -c '^ok' "$1") of $(grep -c -E '^(ok|FAILED)' "$1")"; }
  echo "| D3DX11 checks passed | Native | Windows under Wine |"
  echo "|---|---:|---:|"
  echo "| compilation, includes, texture files | $(passed "$out/native/d3dx11-checks.txt") | $(passed "$out/windows/d3dx11-checks.txt") |"
  echo
  echo "Triangle example built against the installed Windows package, under Wine: ${triangle_pixel:-no output} (expected: centre pixel: 255 255 0 255)"
  echo
  read -r native_fps native_first native_memory < <(figures native)
  read -r windows_fps windows_first windows_memory < <(figures windows)
  ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
  echo "| Demo (800 x 600) | Native | Windows under Wine | Native against Wine |"
  echo "|---|---:|---:|---:|"
  echo "| Frames per second | $native_fps | $windows_fps | $(ratio "$native_fps" "$windows_fps") x as fast |"
  echo "| Process start to first presented frame (ms) | $native_first | $windows_first | $(ratio "$windows_first" "$native_first") x quicker |"
  echo "| Peak resident memory (MB) | $native_memory | $windows_memory | $(ratio "$native_memory" "$windows_memory") of Wine's |"
  echo
  echo "Window messages, native against Wine, steps differing after normalising: $(grep -c '^differs' "$out/msglog-comparison.txt" || true) of $(grep -c -E '^(same|differs) ' "$out/msglog-comparison.txt" || true) (see $out/msglog-comparison.txt)"
} > "$table"
cat "$table"
echo "Table written to $table; pictures under $out/native and $out/windows" >&2
