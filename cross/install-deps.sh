#!/usr/bin/env bash
# Installs what only the Windows cross-build and its Wine run need: the mingw-w64 cross
# compiler, Wine, and the tools that fetch and unpack Debian's Assimp source package.
# Safe to run repeatedly: apt-get skips what is already there.
set -euo pipefail

packages=(
  g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
  wine wine64
  dpkg-dev libz-mingw-w64-dev libutfcpp-dev libstb-dev
  xvfb xauth imagemagick xdotool time cmake ninja-build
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
