#!/usr/bin/env bash
# Byte-for-byte record of what the four programs print and write on the
# benchmark fonts and a few odd shapes, to prove that a change left every
# output as it was:
#   bench/check_outputs.sh save DIR      record the outputs of the current tree
#   bench/check_outputs.sh compare DIR   run again and compare with DIR
# Recorded: every dump text (with and without -d) and exit status, every file a
# converter leaves in its directory with its mode, its printed text and status,
# and the checksums of the generated fonts (so a changed generator shows too).
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

usage() {
    echo "usage: bench/check_outputs.sh save DIR | compare DIR" >&2
    exit 2
}
[ $# = 2 ] || usage
mode=$1
dir=$2
case $mode in save | compare) ;; *) usage ;; esac

need_tools cmake:cmake c++:g++ sha256sum:coreutils cmp:diffutils diff:diffutils
echo "building (Release) in $BUILD ..." >&2
build_all

mkdir -p "$BUILD"
work=$(mktemp -d "$BUILD/check.XXXXXX")
trap 'rm -rf "$work"' EXIT
fonts=$work/fonts
make_fonts "$fonts"

# dump OUT ID PROGRAM ARGS...: what it prints, and its status.
dump() {
    local out=$1 id=$2 status=0
    shift 2
    "$@" >"$out/dump/$id.txt" || status=$?
    echo "$status" >"$out/dump/$id.status"
}

# convert OUT ID SYSTEM_FONT_NAME SOURCE PROGRAM ARGS...: runs in a directory
# holding SOURCE under the system font's name; keeps every file left there.
convert() {
    local out=$1 id=$2 name=$3 source=$4 status=0
    shift 4
    local run=$work/run/$id
    mkdir -p "$run" "$out/convert/$id"
    cp "$source" "$run/$name"
    (cd "$run" && "$@") >"$out/convert/$id/stdout" || status=$?
    echo "$status" >"$out/convert/$id/status"
    (cd "$run" && find . -type f -printf '%m %s %P\n' | LC_ALL=C sort) >"$out/convert/$id/listing"
    mkdir -p "$out/convert/$id/files"
    cp -p "$run"/* "$out/convert/$id/files/"
}

produce() {
    local out=$1 f
    mkdir -p "$out/dump" "$out/convert"
    (cd "$fonts" && sha256sum -- *.fnt) >"$out/fonts.sha256"
    for f in zen16x16 han8x16 zen32x32 odd-han12x24 odd-zen24x24 odd-zen16x129; do
        dump "$out" "cellscope-$f" "$CELLSCOPE" "$fonts/$f.fnt" -d
        dump "$out" "cellscope-$f.head" "$CELLSCOPE" "$fonts/$f.fnt"
    done
    for f in btron16x16 btron8x16 btron64x32 odd-layout2 odd-btron12x12; do
        dump "$out" "gridscope-$f" "$GRIDSCOPE" "$fonts/$f.fnt" -d
        dump "$out" "gridscope-$f.head" "$GRIDSCOPE" "$fonts/$f.fnt"
    done
    # Each inspector on the other kind of file: refusals and header fields read as they fall.
    dump "$out" "cellscope-btron16x16" "$CELLSCOPE" "$fonts/btron16x16.fnt" -d
    dump "$out" "gridscope-zen16x16" "$GRIDSCOPE" "$fonts/zen16x16.fnt" -d

    convert "$out" graft-z "$ZEN_SYS" "$fonts/btron16x16.fnt" "$GLYPHGRAFT" "$fonts/zen16x16.fnt"
    convert "$out" graft-h "$HAN_SYS" "$fonts/btron8x16.fnt" "$GLYPHGRAFT" "$fonts/han8x16.fnt"
    convert "$out" graft-z-layout2 "$ZEN_SYS" "$fonts/odd-layout2.fnt" "$GLYPHGRAFT" "$fonts/zen16x16.fnt"
    convert "$out" graft-refused "$ZEN_SYS" "$fonts/btron16x16.fnt" "$GLYPHGRAFT" "$fonts/odd-zen24x24.fnt"
    convert "$out" harvest-z "$ZEN_SYS" "$fonts/btron16x16.fnt" "$GLYPHHARVEST" z
    convert "$out" harvest-z-layout2 "$ZEN_SYS" "$fonts/odd-layout2.fnt" "$GLYPHHARVEST" z
    convert "$out" harvest-h "$HAN_SYS" "$fonts/btron8x16.fnt" "$GLYPHHARVEST" h
}

case $mode in
save)
    if [ -e "$dir" ] && [ ! -f "$dir/fonts.sha256" ] && [ -n "$(ls -A "$dir")" ]; then
        echo "$dir exists and holds no earlier record; not overwriting it" >&2
        exit 2
    fi
    rm -rf "$dir"
    produce "$dir"
    echo "saved $(find "$dir" -type f | wc -l) files in $dir"
    ;;
compare)
    [ -f "$dir/fonts.sha256" ] || { echo "$dir holds no record made by 'save'" >&2; exit 2; }
    produce "$work/now"
    if diff -r -q "$dir" "$work/now" >"$work/diff" 2>&1; then
        echo "same: all $(find "$dir" -type f | wc -l) recorded files are byte for byte as in $dir"
        exit 0
    fi
    echo "outputs differ from $dir:"
    while IFS= read -r line; do
        case $line in
        Files\ *\ differ)
            a=${line#Files }
            a=${a%% and *}
            rel=${a#"$dir"/}
            echo "  $rel: $(cmp "$a" "$work/now/$rel" 2>&1 | sed "s|.* differ: |first difference at |; s|$work/now/|(now)/|g" | head -n 1)"
            ;;
        *) echo "  ${line//$work\/now/(now)}" ;;
        esac
    done <"$work/diff"
    exit 1
    ;;
esac
