#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Velmora needs.
# Safe to run repeatedly: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev clang-format-14
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libepoxy-dev libegl-dev libgl1-mesa-dri
  libshaderc-dev glslang-dev spirv-tools libspirv-cross-c-shared-dev
  libstb-dev libassimp-dev assimp-testmodels libtinyobjloader-dev libimgui-dev
  libpng-dev libjpeg62-turbo-dev libturbojpeg0-dev zlib1g-dev
  xvfb xauth openbox xdotool wmctrl x11-utils imagemagick
  libimgui-dev
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
