# Sourced by the scripts that build the project's libraries for another
# target or build (mingw-deps.sh, wasm-deps.sh, fuzz-deps.sh): fetches
# Debian's own source packages at exactly the versions the Linux build uses,
# and builds them with CMake.
#
# The caller, from the root of the tree, sets tag (the script's name) and
# toolchain (a CMake toolchain file, or empty for this machine); the sources
# and builds go into build/$tag, the libraries into build/$tag/prefix.
# Sources come through apt-get with a private configuration under $out/apt,
# so the system's sources and package lists stay as they are. apt checks the
# Release files' signatures against Debian's archive keyring and every
# downloaded file against the hashes they sign; these functions refuse any
# repository apt could not authenticate.

out=$(pwd)/build/$tag
prefix=$out/prefix
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
log=$out/log

# The source package and version of an installed package: NAME=VERSION.
version_of() { dpkg-query -W -f '${source:Package}=${source:Version}' "$1"; }

fail() { [ -f "$log" ] && cat "$log" >&2; echo "$tag: $*" >&2; exit 1; }

apt_dirs() { echo "-o Dir::Etc=$out/apt/etc -o Dir::State=$out/apt/state -o Dir::Cache=$out/apt/cache"; }
run_apt() {
    # shellcheck disable=SC2046
    apt-get -q $(apt_dirs) \
        -o Acquire::AllowInsecureRepositories=false \
        -o Acquire::AllowDowngradeToInsecureRepositories=false \
        -o APT::Get::AllowUnauthenticated=false \
        -o Acquire::Languages=none "$@" >> "$log" 2>&1
}

# A deb-src entry for each suite of this release the system takes packages
# from (its own mirror, as its sources name it), signed by Debian's archive
# key; then the source lists, each from a Release file apt verified.
debian_sources_update() {
    mkdir -p "$out/apt/etc/apt.conf.d" "$out/apt/etc/preferences.d" "$out/apt/etc/sources.list.d" \
        "$out/apt/state/lists/partial" "$out/apt/cache/archives/partial" "$out/src"
    : > "$log"
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    # What the system would fetch names each mirror and suite, lists or none.
    apt-get --print-uris update | sed -n "s|^'\\(.*\\)/dists/\\([^/]*\\)/InRelease'.*|\\1/ \\2|p" | sort -u |
        awk -v release="$codename" -v keyring="$keyring" \
            '$2 == release || index($2, release "-") == 1 { print "deb-src [signed-by=" keyring "] " $1 " " $2 " main" }' \
        > "$out/apt/etc/sources.list"
    [ -s "$out/apt/etc/sources.list" ] || fail "no Debian $codename entry in the system's apt sources"
    [ -r "$keyring" ] || fail "$keyring missing (package debian-archive-keyring)"
    run_apt update || fail "apt-get update failed"
    # shellcheck disable=SC2046
    trust=$(apt-get $(apt_dirs) indextargets --format '$(TRUSTED)' 'Created-By: Sources' | sort -u)
    [ "$trust" = yes ] || fail "package lists not authenticated"
    : > "$out/src/versions"
}

# Downloads the source NAME=VERSION into $out/src. A mirror may list a version
# that it does not serve while another suite's does: each suite is then tried
# on its own, through the lists already verified.
fetch_source() {
    (cd "$out/src" && run_apt source --download-only --only-source "$1") && return 0
    while read -r entry; do
        echo "$entry" > "$out/apt/suite.list"
        (cd "$out/src" && run_apt -o Dir::Etc::sourcelist="$out/apt/suite.list" -o Dir::Etc::sourceparts=- \
            source --download-only --only-source "$1") && return 0
    done < "$out/apt/etc/sources.list"
    return 1
}

# Fetches NAME=VERSION into $out/src/NAME. A registry that no longer serves
# that exact source gets the newest revision of the same upstream release it
# does serve, said aloud; the tests then hold the outputs against Linux's.
fetch() {
    name=${1%%=*}
    want=${1#*=}
    # shellcheck disable=SC2046
    others=$(apt-cache $(apt_dirs) showsrc --only-source "$name" | awk '/^Version:/ { print $2 }' |
        grep -F -x -v "$want" | grep -F "${want%-*}-" | sort -u -V -r || true)
    for version in "$want" $others; do
        if fetch_source "$name=$version"; then
            [ "$version" = "$want" ] ||
                echo "$tag: warning: the registry does not serve $name $want; built $version" >&2
            rm -rf "${out:?}/src/$name"
            dpkg-source -x "$out/src/${name}_${version#*:}.dsc" "$out/src/$name" >> "$log" 2>&1 ||
                fail "unpacking $name $version failed"
            echo "$name=$version" >> "$out/src/versions"
            return 0
        fi
    done
    fail "apt-get source $name=$want failed"
}

# Builds and installs the fetched source NAME into $prefix as static
# libraries, with the further CMake arguments given.
build_source() {
    name=$1; shift
    jobs=$(nproc 2>/dev/null || echo 2)
    [ "$jobs" -gt 8 ] && jobs=8
    cmake -S "$out/src/$name" -B "$out/build/$name" -G "Unix Makefiles" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >> "$log" 2>&1 &&
    cmake --build "$out/build/$name" -j "$jobs" >> "$log" 2>&1 &&
    cmake --install "$out/build/$name" >> "$log" 2>&1 || fail "building $name failed"
}

# What glyphport needs of FreeType: its font formats, gzip-compressed PCF
# through zlib; no colour bitmaps, WOFF2 or shaping.
freetype_options="-DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON
    -DFT_DISABLE_BROTLI=ON"
png_options="-DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON
    -DSKIP_INSTALL_EXPORT=ON"
