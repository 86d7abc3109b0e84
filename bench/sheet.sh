#!/usr/bin/env bash
# PNG glyph sheets, in pairs of runs taken in turn (see bench/pair_runs.cpp):
#  - the sheet of a full-width font against png_floor encoding the same
#    pixels with the same settings;
#  - IPAGothic's sheets at 16 and 64 pixels against freetype_floor drawing
#    the same glyphs and encoding the same pixels, and against its FONTX2
#    conversion at the same size, and the peak memory of each.
# See bench/README.md.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

usage() {
    cat <<'EOF_USAGE'
usage: bench/sheet.sh [--quick]
  --quick    fewer pairs of runs; rougher figures
EOF_USAGE
}

quick=0
while [ $# -gt 0 ]; do
    case $1 in
    --quick) quick=1 ;;
    -h | --help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
    esac
    shift
done
runs=20 big_runs=5
[ $quick = 1 ] && runs=6 big_runs=2
ipag=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf
need_fonts "$ipag:fonts-ipafont-gothic"
need_tools cmake:cmake c++:g++ awk:mawk cmp:diffutils

echo "building (Release) in $BUILD ..." >&2
build_all
GLYPHPORT=${BENCH_GLYPHPORT:-$BUILD/convert/glyphport}
PNG_FLOOR=$BUILD/bench/png_floor
FT_FLOOR=$BUILD/bench/freetype_floor
PAIRS=$BUILD/bench/pair_runs

work=$BUILD/scratch-sheet
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
make_fonts "$work/fonts"
font=$work/fonts/zen16x16.fnt
cd "$work"

# The floor's pixels come from glyphport's own sheet; encoded again they must
# give the same bytes, or the floor would be timing another picture.
"$GLYPHPORT" --scale 2 "$font" sheet.png
"$PNG_FLOOR" --rows sheet.png sheet.rows
"$PNG_FLOOR" "$font" sheet.rows floor.png
if ! cmp -s sheet.png floor.png; then
    echo "png_floor does not write glyphport's bytes; its settings have drifted" >&2
    exit 1
fi

# compare NAME RUNS COMMAND... -- FLOOR...
compare() {
    local name=$1 n=$2
    shift 2
    "$PAIRS" "$n" "$@" | awk -v name="$name" '{
        printf "%-34s ratio %5.2f (min %.2f, max %.2f)  %8.1f ms, floor %7.1f ms  peak %6.1f MiB, floor %5.1f MiB\n",
            name, $3, $2, $4, $6, $8, $10 / 1024, $12 / 1024 }'
}

# A scalable font's floor draws the glyphs of the sheet's codes (their code
# points, from glyphport's BDF of the full-width set recoded to Unicode) and
# encodes the sheet's pixels; its file, too, must be glyphport's.
for px in 16 64; do
    "$GLYPHPORT" --size $px "$ipag" i$px.png
    "$PNG_FLOOR" --rows i$px.png i$px.rows
    unicode_codes_of "$ipag" codes$px --size $px
    "$FT_FLOOR" "$ipag" $px --codes codes$px --png i$px.rows floor$px.png >/dev/null
    if ! cmp -s i$px.png floor$px.png; then
        echo "freetype_floor --png does not write glyphport's bytes at $px px" >&2
        exit 1
    fi
done

read -r width height <<<"$(od -An -tu1 -j16 -N8 sheet.png | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')"
echo "Glyph sheets, $(date -u '+%Y-%m-%d %H:%M UTC'), source $(git -C "$ROOT" rev-parse --short HEAD 2>/dev/null || echo '?')"
echo "zen16x16.fnt at scale 2: $width x $height pixels, $(file_size sheet.png) bytes; $runs pairs (target <= 1.5)"
compare "zen16x16 sheet / png_floor" "$runs" "$GLYPHPORT" --scale 2 "$font" sheet.png -- "$PNG_FLOOR" "$font" sheet.rows floor.png
echo "IPAGothic sheet against FreeType drawing its glyphs and libpng encoding its pixels (target: 64 px <= 1.2)"
compare "IPAGothic 16 px sheet / FT + PNG" "$runs" "$GLYPHPORT" --size 16 "$ipag" i16.png -- \
    "$FT_FLOOR" "$ipag" 16 --codes codes16 --png i16.rows floor16.png
compare "IPAGothic 64 px sheet / FT + PNG" "$big_runs" "$GLYPHPORT" --size 64 "$ipag" i64.png -- \
    "$FT_FLOOR" "$ipag" 64 --codes codes64 --png i64.rows floor64.png
echo "IPAGothic sheet against its FONTX2 conversion (targets: 16 px <= 3, 64 px <= 8 and <= 32 MiB)"
compare "IPAGothic 16 px sheet / FONTX2" "$runs" "$GLYPHPORT" --size 16 "$ipag" i16.png -- "$GLYPHPORT" --size 16 "$ipag" i16.fnt
compare "IPAGothic 64 px sheet / FONTX2" "$big_runs" "$GLYPHPORT" --size 64 "$ipag" i64.png -- "$GLYPHPORT" --size 64 "$ipag" i64.fnt
echo "sheet bytes: 16 px $(file_size i16.png), 64 px $(file_size i64.png)"
