#!/bin/sh
# Builds the static MinGW-w64 libraries that glyphport links on Windows:
# FreeType and libpng from Debian's own source packages, at exactly the
# versions the Linux build uses, against Debian's MinGW zlib. The result is kept
# in build/mingw-deps/prefix and rebuilt only when a version changes.
set -eu
cd "$(dirname "$0")/.."
tag=mingw-deps
toolchain=$(pwd)/cmake/mingw-w64.cmake
. scripts/debian-sources.sh

freetype=$(version_of libfreetype-dev)
png=$(version_of libpng-dev)
stamp="$freetype $png $(cksum < "$toolchain") $(cksum < "$0") $(cksum < scripts/debian-sources.sh)"
if [ -f "$prefix/stamp" ] && [ "$(cat "$prefix/stamp")" = "$stamp" ]; then
    exit 0
fi
echo "$tag: building $freetype and $png"
rm -rf "$prefix" "$out/build"
debian_sources_update
fetch "$freetype"
fetch "$png"
# shellcheck disable=SC2086
build_source freetype $freetype_options
# shellcheck disable=SC2086
build_source libpng1.6 $png_options
cp "$out/src/versions" "$prefix/versions"
echo "$stamp" > "$prefix/stamp"
