#!/bin/sh
# Builds the static MinGW-w64 libraries that glyphport links on Windows:
# FreeType and libpng from Debian's own source packages, at exactly the
# versions the Linux build uses, against Debian's MinGW zlib. The result is kept
# in build/mingw-deps/prefix and rebuilt only when a version changes.
#
# The sources come through apt-get with a private configuration under
# build/mingw-deps/apt, so the system's sources and package lists stay as they
# are. apt checks the Release files' signatures against Debian's archive keyring
# and every downloaded file against the hashes they sign; this script refuses
# any repository apt could not authenticate.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
out=$root/build/mingw-deps
prefix=$out/prefix
toolchain=$root/cmake/mingw-w64.cmake
keyring=/usr/share/keyrings/debian-archive-keyring.gpg

# The Linux build's versions: the source packages of the installed -dev ones.
version_of() { dpkg-query -W -f '${source:Package}=${source:Version}' "$1"; }
freetype=$(version_of libfreetype-dev)
png=$(version_of libpng-dev)
stamp="$freetype $png $(cksum < "$toolchain") $(cksum < "$0")"
if [ -f "$prefix/stamp" ] && [ "$(cat "$prefix/stamp")" = "$stamp" ]; then
    exit 0
fi
echo "mingw-deps: building $freetype and $png"
rm -rf "$prefix" "$out/build"
mkdir -p "$out/src"
log=$out/log
: > "$log"
fail() { cat "$log" >&2; echo "mingw-deps: $*" >&2; exit 1; }

# A deb-src entry for each suite of this release the system takes packages
# from (its own mirror, as its sources name it), signed by Debian's archive key.
apt=$out/apt
mkdir -p "$apt/etc/apt.conf.d" "$apt/etc/preferences.d" "$apt/etc/sources.list.d" \
    "$apt/state/lists/partial" "$apt/cache/archives/partial"
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
# What the system would fetch names each mirror and suite, lists or none.
apt-get --print-uris update | sed -n "s|^'\\(.*\\)/dists/\\([^/]*\\)/InRelease'.*|\\1/ \\2|p" | sort -u |
    awk -v release="$codename" -v keyring="$keyring" \
        '$2 == release || index($2, release "-") == 1 { print "deb-src [signed-by=" keyring "] " $1 " " $2 " main" }' \
    > "$apt/etc/sources.list"
[ -s "$apt/etc/sources.list" ] || fail "no Debian $codename entry in the system's apt sources"
[ -r "$keyring" ] || fail "$keyring missing (package debian-archive-keyring)"
run_apt() {
    apt-get -q -o Dir::Etc="$apt/etc" -o Dir::State="$apt/state" -o Dir::Cache="$apt/cache" \
        -o Acquire::AllowInsecureRepositories=false \
        -o Acquire::AllowDowngradeToInsecureRepositories=false \
        -o APT::Get::AllowUnauthenticated=false \
        -o Acquire::Languages=none "$@" >> "$log" 2>&1
}
run_apt update || fail "apt-get update failed"
# Every source index must come from a Release file that apt verified.
trust=$(apt-get -o Dir::Etc="$apt/etc" -o Dir::State="$apt/state" -o Dir::Cache="$apt/cache" \
    indextargets --format '$(TRUSTED)' 'Created-By: Sources' | sort -u)
[ "$trust" = yes ] || fail "package lists not authenticated"

# Fetches NAME=VERSION into src/NAME. A registry that no longer serves that
# exact source gets the newest revision of the same upstream release it does
# serve, said aloud; the Wine checks then hold the outputs against Linux's.
fetch() {
    name=${1%%=*}
    want=${1#*=}
    others=$(apt-cache -o Dir::Etc="$apt/etc" -o Dir::State="$apt/state" -o Dir::Cache="$apt/cache" \
        showsrc --only-source "$name" | awk '/^Version:/ { print $2 }' | grep -F -x -v "$want" |
        grep -F "${want%-*}-" | sort -u -V -r || true)
    for version in "$want" $others; do
        if (cd "$out/src" && run_apt source --download-only --only-source "$name=$version"); then
            [ "$version" = "$want" ] ||
                echo "mingw-deps: warning: the registry does not serve $name $want; built $version" >&2
            rm -rf "${out:?}/src/$name"
            dpkg-source -x "$out/src/${name}_${version#*:}.dsc" "$out/src/$name" >> "$log" 2>&1 ||
                fail "unpacking $name $version failed"
            echo "$name=$version" >> "$out/src/versions"
            return 0
        fi
    done
    fail "apt-get source $name=$want failed"
}
: > "$out/src/versions"
fetch "$freetype"
fetch "$png"

jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8
build() {
    name=$1; shift
    cmake -S "$out/src/$name" -B "$out/build/$name" -G "Unix Makefiles" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >> "$log" 2>&1 &&
    cmake --build "$out/build/$name" -j "$jobs" >> "$log" 2>&1 &&
    cmake --install "$out/build/$name" >> "$log" 2>&1 || fail "building $name failed"
}
# What glyphport needs of FreeType: its font formats, gzip-compressed PCF
# through zlib; no colour bitmaps, WOFF2 or shaping.
build freetype -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
build libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON -DSKIP_INSTALL_EXPORT=ON
cp "$out/src/versions" "$prefix/versions"
echo "$stamp" > "$prefix/stamp"
