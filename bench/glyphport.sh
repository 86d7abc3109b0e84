#!/usr/bin/env bash
# glyphport against its floors, in pairs of runs taken in turn (see
# bench/pair_runs.cpp): each line gives the ratio's minimum, median and
# maximum over the pairs, the median times and the peak memory of each.
#  - PCF.gz fonts into FONTX2 and BDF on standard output against
#    freetype_floor, which inflates the same font, opens it with FreeType,
#    loads and renders the same glyphs and writes as many bytes as glyphport
#    does; so wenquanyi_12pt.pcf (xfonts-wqy, where installed) into BDF and
#    IPAGothic at 255 pixels into FONTX2 (the whole JIS set, 53 MiB);
#  - a FONTX2 font into BDF against cat of the same BDF text;
#  - both written to a file against the same floors writing as many bytes
#    with the same sync and rename (freetype_floor --file, io_floor);
#  - peak memory of a 255-pixel TrueType conversion, against its output.
#
#   bench/glyphport.sh [--runs N]
#
# Fonts from Debian's xfonts-shinonome, xfonts-unifont and
# fonts-ipafont-gothic. Release build in build/bench/ as bench/run.sh makes
# it; installs nothing.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

parse_runs 40 "$@"
shnmk=/usr/share/fonts/X11/misc/shnmk16.pcf.gz
unifont=/usr/share/fonts/X11/misc/unifont.pcf.gz
ipag=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf
need_fonts "$shnmk:xfonts-shinonome" "$unifont:xfonts-unifont" "$ipag:fonts-ipafont-gothic"
pair_setup glyphport
make_fonts "$SCRATCH/fonts" >/dev/null
fnt=$SCRATCH/fonts/zen16x16.fnt
cd "$SCRATCH"
"$GLYPHPORT" "$fnt" reference.bdf
"$GLYPHPORT" "$shnmk" out.fnt
# The floor loads the glyphs glyphport writes: the codes of its BDF, and for
# a Unicode font's FONTX2 those of its full-width set, through a JIS BDF.
codes_of "$shnmk" shnmk.codes
codes_of "$unifont" unifont.codes
unicode_codes_of "$unifont" unifont-jis.codes
codes_of "$ipag" ipag255.codes --size 255
# And writes as many bytes as glyphport prints.
bytes_of() { "$@" | wc -c; }

echo "glyphport against its floors, $runs pairs each; ratio: median over the pairs"
compare "unifont.pcf.gz to FONTX2 (stdout)" "$runs" "$GLYPHPORT" --to fontx2 "$unifont" - -- \
    "$FLOOR" "$unifont" --codes unifont-jis.codes --out "$(bytes_of "$GLYPHPORT" --to fontx2 "$unifont" -)"
compare "shnmk16.pcf.gz to BDF (stdout)" "$runs" "$GLYPHPORT" --to bdf "$shnmk" - -- \
    "$FLOOR" "$shnmk" --codes shnmk.codes --out "$(bytes_of "$GLYPHPORT" --to bdf "$shnmk" -)"
compare "shnmk16.pcf.gz to FONTX2 (stdout)" "$runs" "$GLYPHPORT" --to fontx2 "$shnmk" - -- \
    "$FLOOR" "$shnmk" --codes shnmk.codes --out "$(file_size out.fnt)"
compare "IPAGothic 255 px to FONTX2 (stdout)" "$(( (runs + 3) / 4 ))" "$GLYPHPORT" --size 255 --to fontx2 "$ipag" - -- \
    "$FLOOR" "$ipag" 255 --codes ipag255.codes --out "$(bytes_of "$GLYPHPORT" --size 255 --to fontx2 "$ipag" -)"
wqy=/usr/share/fonts/X11/misc/wenquanyi_12pt.pcf
if [ -f "$wqy" ]; then
    # Its clip warning is said once, not at every run.
    codes_of "$wqy" wqy.codes 2>wqy.err
    if ! compare "wenquanyi_12pt.pcf to BDF (stdout)" "$runs" "$GLYPHPORT" --to bdf "$wqy" - -- \
        "$FLOOR" "$wqy" --codes wqy.codes --out "$(bytes_of "$GLYPHPORT" --to bdf "$wqy" - 2>/dev/null)" 2>>wqy.err; then
        cat wqy.err >&2
        exit 1
    fi
    sort -u wqy.err >&2
fi
compare "zen16x16.fnt to BDF (stdout), vs cat" "$runs" "$GLYPHPORT" --to bdf "$fnt" - -- cat reference.bdf
# A file is replaced only once it is synced: against the same durable write.
compare "shnmk16.pcf.gz to FONTX2 file" "$runs" "$GLYPHPORT" "$shnmk" out.fnt -- \
    "$FLOOR" "$shnmk" --codes shnmk.codes --file out2.fnt "$(file_size out.fnt)"
compare "zen16x16.fnt to BDF file, vs io" "$runs" "$GLYPHPORT" "$fnt" out.bdf -- "$IO_FLOOR" "$fnt" -o out2.bdf "$(file_size reference.bdf)"

peak_kib() { /usr/bin/time -f %M -o peak.txt "$@" >/dev/null 2>&1; cat peak.txt; }
big_peak=$(peak_kib "$GLYPHPORT" --size 255 "$ipag" big.fnt)
echo "peak memory: IPAGothic 255 px to FONTX2 $((big_peak / 1024)) MiB ($big_peak KiB), output $(($(file_size big.fnt) / 1048576)) MiB (target <= 90 MiB)"
