#!/usr/bin/env bash
# glyphport against its floors, side by side in one run:
#  - a PCF.gz font into FONTX2 against freetype_floor, which only opens the
#    same font with FreeType and loads every glyph bitmap;
#  - a FONTX2 font into BDF against cat of the same BDF text;
#  - both written to a file against io_floor, which reads the input and
#    writes the output's bytes with the same sync and rename;
#  - peak memory beyond the files glyphport holds (the input, its
#    decompressed form and the output), over the run of `glyphport --version`.
#
#   bench/glyphport.sh [--runs N] [PCF_FONT]
#
# Default font: Debian's xfonts-shinonome shnmk16.pcf.gz. Release build in
# build/bench/ as bench/run.sh makes it; installs nothing.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

runs=60
while [ $# -gt 0 ]; do
    case $1 in
    --runs) runs=${2:?--runs needs a number}; shift ;;
    -h | --help) sed -n '2,13p' "$0"; exit 0 ;;
    *) break ;;
    esac
    shift
done
pcf=${1:-/usr/share/fonts/X11/misc/shnmk16.pcf.gz}
[ -f "$pcf" ] || { echo "$pcf is missing (Debian package xfonts-shinonome)" >&2; exit 2; }
need_tools cmake:cmake c++:g++ hyperfine:hyperfine /usr/bin/time:time awk:mawk gzip:gzip

echo "building (Release) in $BUILD ..." >&2
build_all
GLYPHPORT=$BUILD/convert/glyphport
FLOOR=$BUILD/bench/freetype_floor
SCRATCH=$BUILD/glyphport-scratch
rm -rf "$SCRATCH"
mkdir -p "$SCRATCH"
trap 'rm -rf "$SCRATCH"' EXIT
make_fonts "$SCRATCH/fonts" >/dev/null
fnt=$SCRATCH/fonts/zen16x16.fnt
cd "$SCRATCH"
"$GLYPHPORT" "$fnt" reference.bdf
"$GLYPHPORT" "$pcf" out.fnt

# median_ms ROW CSV...: the median over the rounds of the median time of the
# command in ROW (1: the first timed), in milliseconds.
median_ms() {
    local row=$1
    shift
    awk -F, -v row=$((row + 1)) 'FNR == row { print $4 * 1000 }' "$@" | sort -n |
        awk '{ v[NR] = $1 } END { printf "%.3f\n", v[int((NR + 1) / 2)] }'
}

# compare NAME COMMAND FLOOR: three rounds, each timing both commands.
compare() {
    local name=$1 csvs=()
    shift
    for round in 1 2 3; do
        hyperfine -N -i --style none --warmup 5 --runs $(((runs + 2) / 3)) --output=pipe \
            --export-csv "$name.$round.csv" "$@" >/dev/null 2>&1
        csvs+=("$name.$round.csv")
    done
    local ms=("$(median_ms 1 "${csvs[@]}")" "$(median_ms 2 "${csvs[@]}")")
    printf '%-34s %9.2f ms  floor %9.2f ms  ratio %.2f\n' "$name" "${ms[0]}" "${ms[1]}" \
        "$(awk "BEGIN { print ${ms[0]} / ${ms[1]} }")"
}

echo "glyphport against its floors, $runs runs each, median of 3 rounds ($(basename "$pcf"))"
compare "pcf.gz to FONTX2 file" "'$GLYPHPORT' '$pcf' out.fnt" "'$FLOOR' '$pcf'"
compare "pcf.gz to FONTX2 on stdout" "'$GLYPHPORT' --to fontx2 '$pcf' -" "'$FLOOR' '$pcf'"
compare "FONTX2 to BDF file" "'$GLYPHPORT' '$fnt' out.bdf" "cat reference.bdf"
compare "FONTX2 to BDF on stdout" "'$GLYPHPORT' --to bdf '$fnt' -" "cat reference.bdf"
# A file is replaced only once it is synced: against the same durable write.
IO_FLOOR=$BUILD/bench/io_floor
compare "pcf.gz to FONTX2, durable floor" "'$GLYPHPORT' '$pcf' out.fnt" "'$IO_FLOOR' '$pcf' -o out2.fnt $(file_size out.fnt)"
compare "FONTX2 to BDF, durable floor" "'$GLYPHPORT' '$fnt' out.bdf" "'$IO_FLOOR' '$fnt' -o out2.bdf $(file_size reference.bdf)"

peak_kib() { /usr/bin/time -f %M -o peak.txt "$@" >/dev/null 2>&1; cat peak.txt; }
base=$(peak_kib "$GLYPHPORT" --version)
# held FILE...: the files' bytes in KiB.
held() { awk -v b="$(cat "$@" | wc -c)" 'BEGIN { printf "%.0f", b / 1024 }'; }
"$GLYPHPORT" "$pcf" out.fnt
gzip -dc "$pcf" > plain.pcf
pcf_held=$(held "$pcf" plain.pcf out.fnt)
pcf_peak=$(peak_kib "$GLYPHPORT" "$pcf" out.fnt)
bdf_held=$(held "$fnt" reference.bdf)
bdf_peak=$(peak_kib "$GLYPHPORT" "$fnt" out.bdf)
echo "peak memory beyond the files held (KiB: peak - start-up $base - files):"
printf '  %-32s %6d KiB (peak %d, files %d)\n' "pcf.gz to FONTX2" $((pcf_peak - base - pcf_held)) "$pcf_peak" "$pcf_held"
printf '  %-32s %6d KiB (peak %d, files %d)\n' "FONTX2 to BDF" $((bdf_peak - base - bdf_held)) "$bdf_peak" "$bdf_held"
