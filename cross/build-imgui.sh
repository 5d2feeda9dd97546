#!/usr/bin/env bash
# Fetches Debian's own Dear ImGui source package and cross-builds it once for Windows, the way
# Debian builds libimgui-dev: the core as a static library over the system's stb, whose font
# rasteriser and rectangle packer are compiled in here from the same headers the native
# library was built against.
#   cross/build-imgui.sh <cross-build-dir>
# The result is installed under <cross-build-dir>/imgui/install and reused on later runs:
# lib/libimgui.a, the headers under include/imgui (backends in include/imgui/backends), and
# under examples/ the package's Win32 and Direct3D 11 backends and their example program,
# as they come.
set -euo pipefail

build_dir=$(realpath -m "${1:?usage: $0 <cross-build-dir>}")
here=$(cd "$(dirname "$0")" && pwd)
root=$build_dir/imgui
install_dir=$root/install

if [ -f "$install_dir/.complete" ]; then
  exit 0
fi

source "$here/debian-source.sh"
debian_source_use "$root"
source_tree=$(fetch_source imgui)
echo "Cross-building Dear ImGui from $source_tree"

# stb is header-only here: a folder of its own offers it without the rest of the host's headers.
headers=$root/host-headers
mkdir -p "$headers"
ln -sfn /usr/include/stb "$headers/stb"

# The definitions and optimisation of Debian's own build (its Makefile and dpkg's flags).
defines=(
  -DIMGUI_DISABLE_STB_RECT_PACK_IMPLEMENTATION "-DIMGUI_STB_RECT_PACK_FILENAME=<stb/stb_rect_pack.h>"
  -DIMGUI_DISABLE_STB_TRUETYPE_IMPLEMENTATION "-DIMGUI_STB_TRUETYPE_FILENAME=<stb/stb_truetype.h>"
)
objects=$root/objects
rm -rf "$objects"
mkdir -p "$objects"
for unit in imgui imgui_demo imgui_draw imgui_tables imgui_widgets; do
  x86_64-w64-mingw32-g++-posix -O2 -Wno-stringop-overflow -I"$source_tree" -isystem "$headers" "${defines[@]}" \
    -c "$source_tree/$unit.cpp" -o "$objects/$unit.o"
done
# One unit as Debian's stb library has it: the font rasteriser sees the real rectangle
# packer, whose context it shares with Dear ImGui, not its own stand-in packer.
x86_64-w64-mingw32-gcc-posix -O2 -x c -DSTB_RECT_PACK_IMPLEMENTATION -DSTB_TRUETYPE_IMPLEMENTATION \
  -include /usr/include/stb/stb_rect_pack.h -c /usr/include/stb/stb_truetype.h -o "$objects/stb.o"

rm -rf "$install_dir"
mkdir -p "$install_dir/lib" "$install_dir/include/imgui/backends" \
  "$install_dir/examples/backends" "$install_dir/examples/example_win32_directx11"
x86_64-w64-mingw32-ar rcs "$install_dir/lib/libimgui.a" "$objects"/*.o
cp "$source_tree"/{imgui.h,imconfig.h,imgui_internal.h,imstb_textedit.h} "$install_dir/include/imgui/"
for backend in win32 dx11; do
  cp "$source_tree/backends/imgui_impl_$backend.h" "$install_dir/include/imgui/backends/"
  cp "$source_tree/backends/imgui_impl_$backend.cpp" "$install_dir/examples/backends/"
done
cp "$source_tree/examples/example_win32_directx11/main.cpp" "$install_dir/examples/example_win32_directx11/"
touch "$install_dir/.complete"
