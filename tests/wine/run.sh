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
exe_with_errors() { local program=$1; shift; "$wine" "$windows/$program.exe" "$@"; }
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

# glyphport: each run writes the same files under Wine as on Linux, with the
# same standard output, messages and status. Every run starts in a folder of
# its own and names the shared inputs by relative paths.
port=$work/port
in=../../in
mkdir -p "$port/in/folder.fnt" "$port/in/folder.png"
cp "$samples/shnmk16min.fnt" "$samples/shnm8x16r.fnt" "$samples/mincho16.btron" "$samples/eisu8x16.btron" "$port/in/"
cp "$samples/shnm8x16r.fnt" "$port/in/フォント.fnt"
printf 'not a font at all, but long enough' > "$port/in/junk.bin"
# Fonts of the other kinds, made by the Linux build.
(cd "$port/in" &&
    native convert/glyphport --codes unicode shnmk16min.fnt unicode.fnt 2>/dev/null &&
    native convert/glyphport --range 2121-2223 shnmk16min.fnt sparse.fnt &&
    native convert/glyphport shnmk16min.fnt shnmk16min.bdf) || bad "glyphport: inputs not made"
for font in /usr/share/fonts/X11/misc/shnmk16.pcf.gz /usr/share/fonts/X11/misc/unifont.pcf.gz \
    /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf; do
    if [ -f "$font" ]; then cp "$font" "$port/in/"; else echo "wine: skipping $font (not installed)"; fi
done
if [ -f "$port/in/shnmk16.pcf.gz" ] && command -v pcf2bdf >/dev/null; then
    gzip -dc "$port/in/shnmk16.pcf.gz" > "$port/in/shnmk16.pcf"
    pcf2bdf -o "$port/in/shnmk16-pcf2bdf.bdf" "$port/in/shnmk16.pcf"
fi

have() { [ -f "$port/in/$1" ]; }
port_run() {
    local name=$1 side=$2 stdin=$3 run=native; shift 3
    [ "$side" = windows ] && run=exe_with_errors
    mkdir -p "$port/$side/$name"
    (cd "$port/$side/$name" && $run convert/glyphport "$@" < "$stdin" > "../$name.out" 2> "../$name.err"
        echo $? > "../$name.status")
}
# The same messages but for a wait for a file's turn: under Wine a run
# that has just ended may hold it a moment longer, and the next one says so.
same_messages() {
    cmp -s <(grep -v ': waiting for another run that writes ' "$1") <(grep -v ': waiting for another run that writes ' "$2")
}
# port NAME STATUS [< FILE] ARGS...: both builds run glyphport ARGS; the Linux
# one must end with STATUS, so that a case cannot pass by failing alike.
port() {
    local name=$1 status=$2 stdin=/dev/null; shift 2
    if [ $# -gt 0 ] && [ "$1" = "<" ]; then stdin=$2; shift 2; fi
    port_run "$name" linux "$stdin" "$@"
    port_run "$name" windows "$stdin" "$@"
    if [ "$(cat "$port/linux/$name.status")" != "$status" ]; then
        bad "glyphport $* ($name): status $(cat "$port/linux/$name.status") on Linux, not $status"
    elif diff -r "$port/linux/$name" "$port/windows/$name" >/dev/null &&
        cmp -s "$port/linux/$name.out" "$port/windows/$name.out" &&
        same_messages "$port/linux/$name.err" "$port/windows/$name.err" &&
        cmp -s "$port/linux/$name.status" "$port/windows/$name.status"; then
        ok
    else
        bad "glyphport $* ($name) differs under Wine"
        diff "$port/linux/$name.err" "$port/windows/$name.err" >&2 || true
    fi
}

port fontx2_zenkaku 0 $in/shnmk16min.fnt out.fnt
port fontx2_hankaku 0 $in/shnm8x16r.fnt out.fnt
port btron_full 0 $in/mincho16.btron zen.fnt
port btron_half 0 --from btron $in/eisu8x16.btron han.fnt
port unicode_recognised 0 $in/unicode.fnt sjis.fnt
port unicode_written 0 --codes unicode $in/unicode.fnt back.fnt
port sparse 0 -v $in/sparse.fnt out.fnt
port wider_cell 0 --cell 12x20 $in/shnm8x16r.fnt wide.fnt
port clipped 0 --cell 8x8 $in/shnm8x16r.fnt short.fnt
port named 0 --name "A B" --half $in/shnm8x16r.fnt named.qlt
port range 0 -v --range 3021-3022 $in/shnmk16min.fnt two.fnt
port pipes 0 "<" "$port/in/shnm8x16r.fnt" --to fontx2 - -
port unicode_names 0 $in/フォント.fnt 出力.fnt
# A turn file that outlived its run (the power failed while it was held) is
# taken over, not waited for, and gone once the run ends.
for side in linux windows; do
    mkdir -p "$port/$side/left_turn"
    : > "$port/$side/left_turn/.out.fnt.~bft-turn"
done
port left_turn 0 $in/shnm8x16r.fnt out.fnt
if have shnmk16.pcf.gz; then
    port pcf 0 -v $in/shnmk16.pcf.gz shnmk16.fnt
    port pcf_no_strike 1 --size 12 $in/shnmk16.pcf.gz out.fnt
fi
have shnmk16-pcf2bdf.bdf && port bdf 0 $in/shnmk16-pcf2bdf.bdf from-bdf.fnt
if have unifont.pcf.gz; then
    port unifont_full 0 -v $in/unifont.pcf.gz full.fnt
    port unifont_half 0 -v --half $in/unifont.pcf.gz half.fnt
fi
if have ipag.ttf; then
    port ipa_16 0 -v --size 16 $in/ipag.ttf out.fnt
    port ipa_12 0 -v --size 12 $in/ipag.ttf out.fnt
    port ipa_unsized 1 $in/ipag.ttf out.fnt
fi
port missing 1 $in/absent.fnt out.fnt
port directory 1 $in/folder.fnt out.fnt
port unknown_format 1 $in/junk.bin out.fnt
port not_btron 1 --from btron $in/shnm8x16r.fnt out.fnt
port cell_too_large 2 --cell 256x16 $in/shnm8x16r.fnt out.fnt
port empty_range 1 --range 7e7e-7e7e $in/shnmk16min.fnt out.fnt
port missing_folder 1 $in/shnm8x16r.fnt nowhere/out.fnt
port no_arguments 2
port unknown_option 2 --no-such-option $in/shnm8x16r.fnt out.fnt
port bad_cell 2 --cell=16 $in/shnm8x16r.fnt out.fnt
port unknown_extension 2 $in/shnm8x16r.fnt out.txt
port bdf_out 0 $in/shnmk16min.fnt out.bdf
port bdf_out_unicode 0 --encoding unicode $in/shnm8x16r.fnt out.bdf
port bdf_out_btron 0 $in/mincho16.btron out.bdf
port bdf_in 0 $in/shnmk16min.bdf back.fnt
port bdf_piped 0 "<" "$port/in/shnmk16min.fnt" --to bdf - -
have shnmk16.pcf.gz && port bdf_from_pcf 0 $in/shnmk16.pcf.gz out.bdf
have unifont.pcf.gz && port bdf_from_unifont 0 --half $in/unifont.pcf.gz out.bdf
port sheet_zenkaku 0 $in/shnmk16min.fnt sheet.png
port sheet_hankaku_1 0 --scale 1 $in/shnm8x16r.fnt sheet.png
port sheet_hankaku_3 0 --scale 3 $in/shnm8x16r.fnt sheet.png
port sheet_btron 0 $in/mincho16.btron sheet.png
port sheet_unicode 0 --codes unicode $in/unicode.fnt sheet.png
port sheet_one_glyph 0 --range 3021-3021 --scale 8 $in/shnmk16min.fnt glyph.png
port sheet_piped 0 "<" "$port/in/shnm8x16r.fnt" --to png - -
have shnmk16.pcf.gz && port sheet_pcf 0 $in/shnmk16.pcf.gz sheet.png
have ipag.ttf && port sheet_ipa 0 --size 16 $in/ipag.ttf sheet.png
port sheet_unwritable 1 $in/shnm8x16r.fnt $in/folder.png
port sheet_empty_range 1 --range 7e7e-7e7e $in/shnmk16min.fnt sheet.png
port help 0 --help
port version 0 --version

# Temporary files that a killed run left are removed by the next run of the
# same files, and nothing else is.
d=$work/left
mkdir -p "$d"
cp "$samples/mincho16.btron" "$d/$mincho_utf8"
cp "$samples/eisu8x16.btron" "$d/$eisu_utf8"
chmod 644 "$d/$mincho_utf8" "$d/$eisu_utf8"
for name in ".$mincho_utf8.~bft-new-Ab12Cd" .jpnzn16x.qlt.~bft-new-Zz99yy .jpnhn16x.qlt.~bft-old-Q1w2e3 \
    .jpnhn19x.qlt.~bft-new-abcdef ".$eisu_utf8.~bft-new-Ab12Cd" .jpnzn16x.qlt.~bft-new-toolong \
    .jpnzn16x.qlt.backup notes.txt; do
    printf 'left' > "$d/$name"
done
(cd "$d" && exe convert/glyphgraft "$samples/shnmk16min.fnt" && exe convert/glyphharvest z && exe convert/glyphharvest h) >/dev/null &&
    ok || bad "left: a run failed"
left=$(cd "$d" && ls -A | sort | tr '\n' ' ')
expected=$(printf '%s\n' ".$eisu_utf8.~bft-new-Ab12Cd" .jpnzn16x.qlt.~bft-new-toolong .jpnzn16x.qlt.backup notes.txt jpnhn16x.qlt jpnhn19x.qlt jpnzn16x.qlt \
    "$mincho_utf8" "$eisu_utf8" | sort | tr '\n' ' ')
[ "$left" = "$expected" ] && ok || bad "left: $left"

echo "wine: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
