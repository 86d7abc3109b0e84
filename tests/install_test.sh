#!/bin/sh
# Checks what a user gets: man pages that lint clean, an installed tree, and
# the Debian package.
#
#   install_test.sh lint MANPAGE...
#   install_test.sh install CMAKE BUILD_DIR
#   install_test.sh package CPACK BUILD_DIR
#
# Exits 77 (skipped) when a tool the check needs is missing.
set -eu

programs="cellscope gridscope glyphgraft glyphharvest"
skip=77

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

install_tree() {
    cmake=$1
    build=$2
    prefix=$scratch/prefix
    "$cmake" --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
        { cat "$scratch/install.log"; fail "cmake --install failed"; }
    for p in $programs; do
        [ -x "$prefix/bin/$p" ] || fail "bin/$p is not installed"
        [ -f "$prefix/share/man/man1/$p.1" ] || fail "share/man/man1/$p.1 is not installed"
        # Run from an empty folder, so that nothing of the build tree helps.
        mkdir -p "$scratch/run"
        status=0
        out=$(cd "$scratch/run" && "$prefix/bin/$p") || status=$?
        [ "$out" = "$(usage_of "$p")" ] || fail "$p printed '$out'"
        [ "$status" -eq 255 ] || fail "$p ended with status $status, not 255"
    done
    for doc in README.md LICENSE; do
        [ -s "$prefix/share/doc/bitmap-font-tools/$doc" ] || fail "share/doc/bitmap-font-tools/$doc is not installed"
    done
    echo "installed and ran $programs"
}

package() {
    cpack=$1
    build=$2
    command -v dpkg-deb >/dev/null 2>&1 || { echo "dpkg-deb is not installed"; exit $skip; }
    "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
        { cat "$scratch/cpack.log"; fail "cpack -G DEB failed"; }
    set -- "$scratch"/package/*.deb
    [ -f "$1" ] || fail "cpack made no .deb"
    [ "$#" -eq 1 ] || fail "cpack made $# .deb files"
    deb=$1
    [ "$(dpkg-deb -f "$deb" Package)" = bitmap-font-tools ] || fail "package name is '$(dpkg-deb -f "$deb" Package)'"
    dpkg-deb -f "$deb" Depends | grep -q libc6 || fail "the package does not depend on libc6"
    dpkg-deb -c "$deb" | awk '{ print $NF }' >"$scratch/contents"
    for p in $programs; do
        for path in "./usr/bin/$p" "./usr/share/man/man1/$p.1"; do
            grep -qx "$path" "$scratch/contents" || { cat "$scratch/contents"; fail "$path is not in the package"; }
        done
    done
    grep -qx ./usr/share/doc/bitmap-font-tools/LICENSE "$scratch/contents" || fail "LICENSE is not in the package"
    # The packaged programs are stripped; they must still run.
    dpkg-deb -x "$deb" "$scratch/unpacked"
    mkdir -p "$scratch/run"
    for p in $programs; do
        status=0
        out=$(cd "$scratch/run" && "$scratch/unpacked/usr/bin/$p") || status=$?
        [ "$out" = "$(usage_of "$p")" ] && [ "$status" -eq 255 ] ||
            fail "packaged $p printed '$out' with status $status"
    done
    echo "built $(basename "$deb")"
}

command=$1
shift
case $command in
lint) lint "$@" ;;
install) install_tree "$@" ;;
package) package "$@" ;;
*) fail "unknown check $command" ;;
esac
