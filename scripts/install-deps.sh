#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Velmora needs.
# Safe to run repeatedly: what is already installed is skipped.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config lld clang libclang-rt-14-dev clang-format-14
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libepoxy-dev libegl-dev libgl1-mesa-dri
  libshaderc-dev glslang-dev spirv-tools libspirv-cross-c-shared-dev
  libstb-dev libassimp-dev assimp-testmodels libtinyobjloader-dev libimgui-dev
  libpng-dev libjpeg62-turbo-dev libturbojpeg0-dev zlib1g-dev
  xvfb xauth openbox xdotool wmctrl x11-utils imagemagick
  libimgui-dev
)

exec "$(dirname "$0")/install-packages.sh" "${packages[@]}"
