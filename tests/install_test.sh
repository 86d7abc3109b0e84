#!/bin/sh
# Checks what a user gets: man pages that lint clean, an installed tree, and
# the Debian package, also as lintian sees it.
#
#   install_test.sh lint MANPAGE...
#   install_test.sh install CMAKE BUILD_DIR "PROGRAM..."
#   install_test.sh package CPACK BUILD_DIR "PROGRAM..."
#   install_test.sh lintian CPACK BUILD_DIR
#
# Exits 77 (skipped) when a tool the check needs is missing.
set -eu

skip=77
doc=share/doc/bitmap-font-tools
docs="README.md copyright changelog.gz"
examples="shnm8x16r.fnt shnmk16min.fnt eisu8x16.btron mincho16.btron"

fail() {
    echo "FAIL: $*"
    exit 1
}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/install_test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Every message counts, down to mandoc's style level, or every warning that
# groff gives through man. The pages are indexed in a scratch manual tree of
# their own, so that each cross reference is checked against the pages that
# ship beside it.
lint() {
    status=0
    if command -v mandoc >/dev/null 2>&1; then
        mkdir -p "$scratch/man/man1"
        cp "$@" "$scratch/man/man1/"
        if command -v makewhatis >/dev/null 2>&1; then
            makewhatis "$scratch/man"
        fi
        for page in "$@"; do
            MANPATH=$scratch/man mandoc -T lint -W style "$page" >"$scratch/messages" 2>&1 || status=1
            if [ -s "$scratch/messages" ]; then
                cat "$scratch/messages"
                status=1
            fi
        done
    elif command -v man >/dev/null 2>&1; then
        for page in "$@"; do
            LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>"$scratch/warnings" >/dev/null || status=1
            if [ -s "$scratch/warnings" ]; then
                sed "s|^|$page: |" "$scratch/warnings"
                status=1
            fi
        done
    else
        echo "neither mandoc nor man is installed"
        exit $skip
    fi
    [ "$status" -eq 0 ] || fail "man pages have lint messages"
    echo "linted $# man pages"
}

# The usage line is the one thing every program prints with no input at all.
usage_of() {
    case $1 in
    cellscope | gridscope) printf 'usage:\tcellscope [filename] [-d]' ;;
    glyphgraft) printf 'usage: glyphgraft [fontname]' ;;
    glyphharvest) printf 'usage: glyphharvest [z|h]' ;;
    esac
}

# Runs an installed program from an empty folder, so that nothing of the build
# tree helps. The four programs of the fixed interface, given no argument,
# print their usage line on standard output with status 255; any other
# answers --help with status 0.
check_runs() {
    program=$1
    mkdir -p "$scratch/run"
    status=0
    expected=$(usage_of "$(basename "$program")")
    if [ -n "$expected" ]; then
        out=$(cd "$scratch/run" && "$program" 2>&1) || status=$?
        [ "$out" = "$expected" ] && [ "$status" -eq 255 ] ||
            fail "$program printed '$out' with status $status"
    else
        out=$(cd "$scratch/run" && "$program" --help 2>&1) || status=$?
        [ -n "$out" ] && [ "$status" -eq 0 ] || fail "$program --help printed '$out' with status $status"
    fi
}

# What an installed tree or an unpacked package holds below its prefix.
check_tree() {
    prefix=$1
    for p in $programs; do
        [ -x "$prefix/bin/$p" ] || fail "bin/$p is not installed"
        gzip -t "$prefix/share/man/man1/$p.1.gz" 2>/dev/null || fail "share/man/man1/$p.1.gz is not installed"
        check_runs "$prefix/bin/$p"
    done
    for file in $docs; do
        [ -s "$prefix/$doc/$file" ] || fail "$doc/$file is not installed"
    done
    for font in $examples; do
        [ -s "$prefix/$doc/examples/$font" ] || fail "$doc/examples/$font is not installed"
    done
}

install_tree() {
    cmake=$1
    build=$2
    programs=$3
    prefix=$scratch/prefix
    "$cmake" --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
        { cat "$scratch/install.log"; fail "cmake --install failed"; }
    check_tree "$prefix"
    # The manifest is the uninstall list that the installed README gives.
    [ "$(grep -c . "$build/install_manifest.txt")" -eq "$(find "$prefix" -type f | grep -c .)" ] ||
        fail "install_manifest.txt does not list every file installed"
    echo "installed and ran $programs"
}

# Builds the Debian package into the scratch folder; sets deb.
build_package() {
    "$1" -G DEB --config "$2/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
        { cat "$scratch/cpack.log"; fail "cpack -G DEB failed"; }
    set -- "$scratch"/package/*.deb
    [ -f "$1" ] || fail "cpack made no .deb"
    [ "$#" -eq 1 ] || fail "cpack made $# .deb files"
    deb=$1
}

package() {
    cpack=$1
    build=$2
    programs=$3
    command -v dpkg-deb >/dev/null 2>&1 || { echo "dpkg-deb is not installed"; exit $skip; }
    build_package "$cpack" "$build"
    [ "$(dpkg-deb -f "$deb" Package)" = bitmap-font-tools ] || fail "package name is '$(dpkg-deb -f "$deb" Package)'"
    dpkg-deb -f "$deb" Depends | grep -q libc6 || fail "the package does not depend on libc6"
    # The name carries the architecture that dpkg builds for, not a fixed one.
    [ "$(basename "$deb")" = "bitmap-font-tools_$(dpkg-deb -f "$deb" Version)_$(dpkg --print-architecture).deb" ] ||
        fail "the package is named $(basename "$deb")"
    # The packaged programs are stripped; they must still run.
    dpkg-deb -x "$deb" "$scratch/unpacked"
    check_tree "$scratch/unpacked/usr"
    echo "built $(basename "$deb")"
}

# No error and no warning from lintian; its remarks are shown all the same.
lint_package() {
    command -v lintian >/dev/null 2>&1 || { echo "lintian is not installed: the package is not linted"; exit $skip; }
    build_package "$1" "$2"
    status=0
    lintian --fail-on error,warning --display-info "$deb" >"$scratch/lintian.log" 2>&1 || status=$?
    grep -v '^running with root privileges' "$scratch/lintian.log" || true
    [ "$status" -eq 0 ] || fail "lintian finds errors or warnings in $(basename "$deb")"
    echo "lintian: no error and no warning in $(basename "$deb")"
}

command=$1
shift
case $command in
lint) lint "$@" ;;
install) install_tree "$@" ;;
package) package "$@" ;;
lintian) lint_package "$@" ;;
*) fail "unknown check $command" ;;
esac
