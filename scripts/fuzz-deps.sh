#!/bin/sh
# Builds the FreeType that the fuzz targets link: Debian's own source
# package, at exactly the version the Linux build uses, compiled with Clang
# for the fuzzer's coverage and under AddressSanitizer and
# UndefinedBehaviorSanitizer, so that the fuzzers search FreeType's code as
# well as ours. The result is kept in build/fuzz-deps/prefix and rebuilt only
# when a version changes.
set -eu
cd "$(dirname "$0")/.."
tag=fuzz-deps
toolchain=
. scripts/debian-sources.sh

freetype=$(version_of libfreetype-dev)
# Less two checks, for what this FreeType does with an empty glyph and harms
# nothing, but would stop every run that finds it: a zero offset added to a
# null bitmap (the BDF reader) and a null buffer handed to memcpy with a
# count of 0 (the PCF reader).
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=pointer-overflow,nonnull-attribute"
flags="$flags -fno-sanitize-recover=all"
flags="$flags -fno-omit-frame-pointer -g -O1"
stamp="$freetype $(clang --version | head -n 1) $flags $(cksum < "$0") $(cksum < scripts/debian-sources.sh)"
if [ -f "$prefix/stamp" ] && [ "$(cat "$prefix/stamp")" = "$stamp" ]; then
    exit 0
fi
echo "$tag: building $freetype"
rm -rf "$prefix" "$out/build"
debian_sources_update
fetch "$freetype"
# shellcheck disable=SC2086
CC=clang CFLAGS="$flags" build_source freetype $freetype_options
cp "$out/src/versions" "$prefix/versions"
echo "$stamp" > "$prefix/stamp"
