#!/bin/bash
# Runs the Windows programs under Wine and checks that they print the same
# bytes, give the same statuses and write the same files as the Linux ones.
# Usage: tests/wine/run.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR
set -u
linux=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
samples=$(cd "$(dirname "$0")/../../samples" && pwd)
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
export WINEDEBUG=-all
# Wine turns the Unix arguments and file names into Unicode through the locale.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
export WINEPREFIX=${WINEPREFIX:-$(mktemp -d)/prefix}
work=$(mktemp -d)
trap 'rm -rf "$work"; "${wine%wine64}wineserver" -k 2>/dev/null || wineserver -k 2>/dev/null' EXIT

passed=0
failed=0
ok() { passed=$((passed + 1)); }
bad() { failed=$((failed + 1)); echo "FAIL: $*"; }

# Creating the prefix prints its own lines once; keep them out of the checks.
"$wine" "$windows/inspect/cellscope.exe" >/dev/null 2>&1

exe() { local program=$1; shift; "$wine" "$windows/$program.exe" "$@" 2>/dev/null; }
native() { local program=$1; shift; "$linux/$program" "$@"; }

# Same standard output, byte for byte, and the same status.
same() {
    local dir=$1; shift
    local expected actual es as
    expected=$(cd "$dir" && native "$@" | od -An -tx1 | tr -d ' \n'; echo "${PIPESTATUS[0]}")
    actual=$(cd "$dir" && exe "$@" | od -An -tx1 | tr -d ' \n'; echo "${PIPESTATUS[0]}")
    if [ "$expected" = "$actual" ]; then ok; else bad "$* (in $dir)"; fi
}

mincho_utf8='基本明朝.000'
eisu_utf8='基本英数.000'

# Messages and statuses.
d=$work/messages
mkdir -p "$d"
printf 'not a font at all, but long enough' > "$d/text.fnt"
: > "$d/empty.fnt"
for args in "" "a b c" "missing.fnt" "empty.fnt" "text.fnt" "-d text.fnt"; do
    # shellcheck disable=SC2086
    same "$d" inspect/cellscope $args
    # shellcheck disable=SC2086
    same "$d" inspect/gridscope $args
done
for args in "" "x" "Z" "z" "h"; do
    # shellcheck disable=SC2086
    same "$d" convert/glyphharvest $args
done
for args in "" "missing.fnt" "text.fnt" "$samples/shnmk16min.fnt" "$samples/shnm8x16r.fnt"; do
    # shellcheck disable=SC2086
    same "$d" convert/glyphgraft $args
done

# A name that only the wide command line carries.
d=$work/unicode
mkdir -p "$d"
cp "$samples/shnm8x16r.fnt" "$d/フォント.fnt"
same "$d" inspect/cellscope フォント.fnt
if exe inspect/cellscope "$d/フォント.fnt" | grep -q '^FontName: SHNM8X16$'; then ok; else bad "unicode file name not opened"; fi

# Reports and dumps of the samples.
for font in shnm8x16r.fnt shnmk16min.fnt; do
    same "$samples" inspect/cellscope "$font"
    same "$samples" inspect/cellscope "$font" -d
done
for font in eisu8x16.btron mincho16.btron; do
    same "$samples" inspect/gridscope "$font"
    same "$samples" inspect/gridscope "$font" -d
done

# The whole road, each build in its own folder. Windows opens the system fonts
# by their Unicode names, which reach this file system in UTF-8.
road() {
    local dir=$1 run=$2
    mkdir -p "$dir"
    cp "$samples/mincho16.btron" "$dir/$mincho_utf8"
    cp "$samples/eisu8x16.btron" "$dir/$eisu_utf8"
    chmod 644 "$dir/$mincho_utf8" "$dir/$eisu_utf8"
    (cd "$dir" && $run convert/glyphgraft "$samples/shnmk16min.fnt" && $run convert/glyphgraft "$samples/shnm8x16r.fnt" &&
        $run convert/glyphharvest z && $run convert/glyphharvest h) > "$dir/road.out"
    echo $? >> "$dir/road.out"
}
road "$work/road-linux" native
road "$work/road-windows" exe
for file in "$mincho_utf8" "$eisu_utf8" jpnzn16x.qlt jpnhn16x.qlt jpnhn19x.qlt road.out; do
    if cmp -s "$work/road-linux/$file" "$work/road-windows/$file"; then ok; else bad "road: $file differs"; fi
done
if [ "$(ls -A "$work/road-windows" | wc -l)" -eq 6 ]; then ok; else bad "road: stray files: $(ls -A "$work/road-windows")"; fi

# A write that fails part way leaves the system font and the outputs intact.
d=$work/fault
mkdir -p "$d"
cp "$samples/mincho16.btron" "$d/$mincho_utf8"
chmod 644 "$d/$mincho_utf8"
printf 'old' > "$d/jpnzn16x.qlt"
out=$(cd "$d" && trap "" XFSZ && ulimit -f 64 && exe convert/glyphgraft "$samples/shnmk16min.fnt"; echo "status $?")
[ "$out" = "failed.
status 255" ] && ok || bad "graft under a file-size limit printed: $out"
cmp -s "$d/$mincho_utf8" "$samples/mincho16.btron" && ok || bad "graft under a file-size limit changed the system font"
out=$(cd "$d" && trap "" XFSZ && ulimit -f 64 && exe convert/glyphharvest z; echo "status $?")
[ "$out" = "failed.
status 255" ] && ok || bad "harvest under a file-size limit printed: $out"
[ "$(cat "$d/jpnzn16x.qlt")" = old ] && ok || bad "harvest under a file-size limit changed jpnzn16x.qlt"
[ "$(ls -A "$d" | wc -l)" -eq 2 ] && ok || bad "fault: stray files: $(ls -A "$d")"

# A read-only system font is not replaced (Windows has no root to get round it).
d=$work/read-only
mkdir -p "$d"
cp "$samples/mincho16.btron" "$d/$mincho_utf8"
chmod 444 "$d/$mincho_utf8"
out=$(cd "$d" && exe convert/glyphgraft "$samples/shnmk16min.fnt"; echo "status $?")
[ "$out" = "failed.
status 255" ] && ok || bad "graft into a read-only system font printed: $out"
cmp -s "$d/$mincho_utf8" "$samples/mincho16.btron" && ok || bad "graft changed a read-only system font"
[ "$(ls -A "$d" | wc -l)" -eq 1 ] && ok || bad "read-only: stray files: $(ls -A "$d")"

echo "wine: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
