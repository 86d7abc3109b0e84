#!/usr/bin/env bash
# glyphport making firmware fonts from IPAGothic, in pairs of runs taken in
# turn (see bench/pair_runs.cpp), each line the ratio's median, minimum and
# maximum over the pairs with the median times and the peak memory of each:
#  - the 300 characters of bench/ui_text.txt at 24 px to FONTX2 and to C,
#    against freetype_floor loading and drawing the same 300 glyphs;
#  - the whole JIS set at 24 px to C, against the FONTX2 conversion followed
#    by cat of the C text;
#  - the peak memory of the whole set at 32 px to C.
#
#   bench/subset.sh [--runs N]
#
# Needs Debian's fonts-ipafont-gothic. Release build in build/bench/ as
# bench/run.sh makes it; installs nothing.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

parse_runs 40 "$@"
ipag=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf
need_fonts "$ipag:fonts-ipafont-gothic"
pair_setup subset
cp "$BENCH_SRC/ui_text.txt" "$SCRATCH/ui.txt"
cd "$SCRATCH"

# The floor draws the glyphs glyphport keeps: the code points of its BDF.
codes_of "$ipag" ui.codes --size 24 --text-file ui.txt
echo "characters kept: $(wc -l < ui.codes) of $(wc -m < ui.txt) in ui.txt (line ends included)"
"$GLYPHPORT" --size 24 --to c "$ipag" whole.c

echo "glyphport against its floors, $runs pairs each; ratio: median over the pairs (target <= 1.5)"
compare "300 characters, 24 px, to FONTX2 (stdout)" "$runs" \
    "$GLYPHPORT" --size 24 --text-file ui.txt --to fontx2 "$ipag" - -- "$FLOOR" "$ipag" 24 --codes ui.codes
compare "300 characters, 24 px, to C (stdout)" "$runs" \
    "$GLYPHPORT" --size 24 --text-file ui.txt --to c "$ipag" - -- "$FLOOR" "$ipag" 24 --codes ui.codes
compare "whole set, 24 px, to C vs FONTX2 + cat" "$runs" \
    "$GLYPHPORT" --size 24 --to c "$ipag" - -- \
    sh -c '"$1" --size 24 --to fontx2 "$2" - && cat whole.c' floor "$GLYPHPORT" "$ipag"

/usr/bin/time -f %M -o peak.txt "$GLYPHPORT" --size 32 "$ipag" whole32.c
peak=$(cat peak.txt)
echo "peak memory: whole set, 32 px, to C $((peak / 1024)) MiB ($peak KiB), output $(($(file_size whole32.c) / 1024)) KiB (target < 16 MiB)"
