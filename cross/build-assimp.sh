#!/usr/bin/env bash
# Fetches Debian's own Assimp source package and cross-builds it once for Windows.
#   cross/build-assimp.sh <cross-build-dir>
# The result is installed under <cross-build-dir>/assimp/install and reused on later runs.
set -euo pipefail

build_dir=$(realpath -m "${1:?usage: $0 <cross-build-dir>}")
here=$(cd "$(dirname "$0")" && pwd)
root=$build_dir/assimp
install_dir=$root/install

if [ -f "$install_dir/.complete" ]; then
  exit 0
fi

source "$here/debian-source.sh"
debian_source_use "$root"

source_tree=$(fetch_source assimp)

# Debian's Assimp takes minizip from the system, and the cross compiler has none: build the
# static library from the minizip sources in Debian's zlib package, and describe it to
# pkg-config, which sees only the Windows libraries.
zlib_tree=$(fetch_source zlib)
echo "Cross-building minizip from $zlib_tree"
minizip_build=$root/minizip-build
mkdir -p "$minizip_build" "$install_dir/lib/pkgconfig" "$install_dir/include/minizip"
for unit in ioapi unzip zip iowin32; do
  x86_64-w64-mingw32-gcc-posix -O2 -c "$zlib_tree/contrib/minizip/$unit.c" -o "$minizip_build/$unit.o"
done
rm -f "$install_dir/lib/libminizip.a"
x86_64-w64-mingw32-ar rcs "$install_dir/lib/libminizip.a" "$minizip_build"/*.o
cp "$zlib_tree"/contrib/minizip/{ioapi,unzip,zip,iowin32,crypt}.h "$install_dir/include/minizip/"
cat > "$install_dir/lib/pkgconfig/minizip.pc" <<PC
prefix=$install_dir
Name: minizip
Description: zip archive reading and writing, built for Windows from Debian's zlib source
Version: 1.2.13
Libs: -L\${prefix}/lib -lminizip -lz
Cflags: -I\${prefix}/include/minizip
PC
export PKG_CONFIG_LIBDIR=$install_dir/lib/pkgconfig:/usr/x86_64-w64-mingw32/lib/pkgconfig
export PKG_CONFIG_PATH=

echo "Cross-building Assimp from $source_tree"
# Debian's tree takes stb, utf8cpp, zlib and draco from the system. stb and utf8cpp are
# header-only: a folder of links offers them without the rest of the host's headers.
# zlib comes from Debian's mingw-w64 build of it. The draco decoder is not built for Windows
# (Assimp compiles without it unless ASSIMP_ENABLE_DRACO is defined), so an empty package
# file answers the tree's unconditional search for it.
headers=$root/host-headers
mkdir -p "$headers" "$root/no-draco"
ln -sfn /usr/include/stb "$headers/stb"
ln -sfn /usr/include/utf8cpp/utf8.h "$headers/utf8.h"
ln -sfn /usr/include/utf8cpp/utf8 "$headers/utf8"
echo '# draco is not part of the Windows build' > "$root/no-draco/dracoConfig.cmake"

# Static, importers only: the framework reads models and writes none.
cmake -S "$source_tree" -B "$root/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$install_dir" \
  -DCMAKE_CXX_FLAGS="-isystem $headers" \
  -DCMAKE_C_FLAGS="-isystem $headers" \
  -Ddraco_DIR="$root/no-draco" \
  -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include \
  -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a \
  -DBUILD_SHARED_LIBS=OFF \
  -DASSIMP_BUILD_ZLIB=OFF \
  -DASSIMP_BUILD_TESTS=OFF \
  -DASSIMP_BUILD_ASSIMP_TOOLS=OFF \
  -DASSIMP_BUILD_SAMPLES=OFF \
  -DASSIMP_NO_EXPORT=ON \
  -DASSIMP_WARNINGS_AS_ERRORS=OFF \
  -DASSIMP_INSTALL_PDB=OFF
cmake --build "$root/build" -j "$(nproc)"
cmake --install "$root/build"
touch "$install_dir/.complete"
