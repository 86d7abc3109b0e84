#!/usr/bin/env bash
# Times glyphport drawing the PNG sheet of a full-width font against the
# floor of that sheet, png_floor encoding the same pixels with the same
# settings. See bench/README.md.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

usage() {
    cat <<'EOF_USAGE'
usage: bench/sheet.sh [--quick] [--cpu N|none]
  --quick    fewer timed runs; rougher figures
  --cpu N    pin every timed run to core N (default: the last core);
             "none" leaves the scheduler free
EOF_USAGE
}

quick=0
cpu=$(($(nproc) - 1))
while [ $# -gt 0 ]; do
    case $1 in
    --quick) quick=1 ;;
    --cpu) cpu=${2:?--cpu needs a core number or none}; shift ;;
    -h | --help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
    esac
    shift
done
runs=30
[ $quick = 1 ] && runs=6
rounds=3

need_tools cmake:cmake c++:g++ hyperfine:hyperfine taskset:util-linux awk:mawk cmp:diffutils
pin=()
[ "$cpu" != none ] && pin=(taskset -c "$cpu")

echo "building (Release) in $BUILD ..." >&2
build_all
GLYPHPORT=$BUILD/convert/glyphport
PNG_FLOOR=$BUILD/bench/png_floor
if [ ! -x "$GLYPHPORT" ]; then
    echo "no glyphport in $BUILD/convert: nothing to time" >&2
    exit 2
fi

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

for round in $(seq "$rounds"); do
    "${pin[@]}" hyperfine -N --style basic --warmup 1 --runs $(((runs + rounds - 1) / rounds)) \
        --export-csv "round.$round.csv" \
        "'$GLYPHPORT' --scale 2 '$font' sheet.png" "'$PNG_FLOOR' '$font' sheet.rows floor.png" >/dev/null
done
# The median over the rounds of each command's median, in ms.
median_ms() {
    for round in $(seq "$rounds"); do
        awk -F, -v row="$1" 'NR == row + 1 { printf "%.6f\n", $(NF - 4) * 1000 }' "round.$round.csv"
    done | sort -g | awk '{ v[NR] = $1 } END { printf "%.1f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
prog=$(median_ms 1)
floor=$(median_ms 2)
ratio=$(awk "BEGIN { printf \"%.2f\", $prog / $floor }")
read -r width height <<<"$(od -An -tu1 -j16 -N8 sheet.png | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')"
echo "Glyph sheet of zen16x16.fnt (7540 codes, 16 x 16) at scale 2, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "source: $(git -C "$ROOT" rev-parse --short HEAD 2>/dev/null || echo '?'); runs: $runs of each in $rounds rounds; pinned to core: $cpu"
echo "sheet: $width x $height pixels, $(file_size sheet.png) bytes"
printf 'glyphport %s ms, png_floor %s ms, ratio %s (target <= 1.5)%s\n' "$prog" "$floor" "$ratio" \
    "$(awk "BEGIN { if ($ratio > 1.5) printf \" !\" }")"
