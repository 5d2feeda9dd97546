#!/usr/bin/env bash
# Installs what only the Windows cross-build and its Wine run need: the mingw-w64 cross
# compiler, Wine, and the tools that fetch and unpack Debian's Assimp source package.
# Safe to run repeatedly: what is already installed is skipped.
set -euo pipefail

packages=(
  g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
  wine wine64
  dpkg-dev libz-mingw-w64-dev libutfcpp-dev libstb-dev
  xvfb xauth imagemagick xdotool time cmake ninja-build
)

exec "$(dirname "$0")/../scripts/install-packages.sh" "${packages[@]}"
