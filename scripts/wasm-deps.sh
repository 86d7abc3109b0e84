#!/bin/sh
# Builds the static WebAssembly libraries that the web page's glyphport links:
# FreeType, libpng and zlib from Debian's own source packages, at exactly the
# versions the Linux build uses, with Emscripten. The result is kept in
# build/wasm-deps/prefix and rebuilt only when a version changes.
set -eu
cd "$(dirname "$0")/.."
tag=wasm-deps
toolchain=$(pwd)/cmake/emscripten.cmake
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
. scripts/debian-sources.sh

freetype=$(version_of libfreetype-dev)
png=$(version_of libpng-dev)
zlib=$(version_of zlib1g-dev)
stamp="$freetype $png $zlib $(emcc --version | head -n 1) $(cksum < "$toolchain") $(cksum < "$0")
$(cksum < scripts/debian-sources.sh)"
if [ -f "$prefix/stamp" ] && [ "$(cat "$prefix/stamp")" = "$stamp" ]; then
    exit 0
fi
echo "$tag: building $freetype, $png and $zlib"
rm -rf "$prefix" "$out/build"
debian_sources_update
fetch "$freetype"
fetch "$png"
fetch "$zlib"
# zlib as Debian builds it, by its own configure script (the source package
# leaves out what its CMake build needs).
mkdir -p "$out/build"
cp -R "$out/src/zlib" "$out/build/zlib"
(cd "$out/build/zlib" && CC=emcc AR=emar RANLIB=emranlib CFLAGS=-O2 ./configure --static --prefix="$prefix" &&
    make -j 8 libz.a && make install) >> "$log" 2>&1 || fail "building zlib failed"
zlib_found="-DZLIB_LIBRARY=$prefix/lib/libz.a -DZLIB_INCLUDE_DIR=$prefix/include"
# shellcheck disable=SC2086
build_source freetype $freetype_options $zlib_found
# shellcheck disable=SC2086
build_source libpng1.6 $png_options $zlib_found -DPNG_HARDWARE_OPTIMIZATIONS=OFF
cp "$out/src/versions" "$prefix/versions"
echo "$stamp" > "$prefix/stamp"
