#!/usr/bin/env bash
# Measures the four programs against the least their input and output cost:
# the dumps against cat of the text they print, the converters against
# io_floor, which reads and writes the same bytes with the same durability.
# See bench/README.md for what each column means.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

usage() {
    cat <<'EOF'
usage: bench/run.sh [--quick] [--cpu N|none] [--keep]
  --quick    fewer timed runs (well under a minute); rougher figures
  --cpu N    pin every timed run to core N (default: the last core);
             "none" leaves the scheduler free
  --keep     keep the scratch directory (fonts, dump texts, work dirs)
Results: the tables on standard output, and build/bench/results/ with
summary.txt, hyperfine's CSV files and callgrind's output files.
EOF
}

quick=0
cpu=$(($(nproc) - 1))
keep=0
while [ $# -gt 0 ]; do
    case $1 in
    --quick) quick=1 ;;
    --cpu) cpu=${2:?--cpu needs a core number or none}; shift ;;
    --keep) keep=1 ;;
    -h | --help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
    esac
    shift
done

if [ $quick = 1 ]; then
    dump_runs=20 conv_runs=10 warmup=3
else
    dump_runs=600 conv_runs=300 warmup=20
fi

need_tools cmake:cmake c++:g++ hyperfine:hyperfine valgrind:valgrind /usr/bin/time:time \
    taskset:util-linux awk:mawk
pin=()
[ "$cpu" != none ] && pin=(taskset -c "$cpu")

echo "building (Release) in $BUILD ..." >&2
build_all

SCRATCH=$BUILD/scratch
RES=$BUILD/results
FONTS=$SCRATCH/fonts
rm -rf "$SCRATCH" "$RES"
mkdir -p "$SCRATCH/text" "$RES"
[ $keep = 1 ] || trap 'rm -rf "$SCRATCH"' EXIT
make_fonts "$FONTS"

HF_LOG=$RES/hyperfine.log
VG_LOG=$RES/valgrind.log

# --- helpers ---------------------------------------------------------------

calc() { awk "BEGIN { printf \"%.${1}f\", $2 }"; }
kib() { calc 1 "$1 / 1024"; }

# Timed runs go in rounds, each a hyperfine call over all of a case's commands,
# so that a burst of load from elsewhere on the machine falls on the program
# and its floor alike rather than on one block of runs.
rounds=3

# timed CSV SINK RUNS [--prepare CMD] COMMAND...: RUNS runs of each command
# in $rounds rounds, pinned; CSV.1 ... CSV.$rounds are hyperfine's summaries.
timed() {
    local csv=$1 sink=$2 runs=$3 round
    shift 3
    for round in $(seq "$rounds"); do
        if ! "${pin[@]}" hyperfine -N -i --style basic --warmup "$warmup" \
            --runs $(((runs + rounds - 1) / rounds)) --output="$sink" \
            --export-csv "$csv.$round" "$@" >>"$HF_LOG" 2>&1; then
            tail -n 20 "$HF_LOG" >&2
            echo "hyperfine failed" >&2
            exit 1
        fi
    done
}

# median_ms CSV ROW: the median over the rounds of the ROW-th command's median.
median_ms() {
    local round
    for round in $(seq "$rounds"); do
        awk -F, -v row="$2" 'NR == row + 1 { printf "%.6f\n", $(NF - 4) * 1000 }' "$1.$round"
    done | sort -g | awk '{ v[NR] = $1 } END { printf "%.3f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# instructions ID COMMAND...: user-space instructions of one run (callgrind Ir).
instructions() {
    local out=$RES/callgrind.$1.out
    shift
    valgrind --tool=callgrind --callgrind-out-file="$out" "$@" >/dev/null 2>>"$VG_LOG" || true
    awk '/^summary:/ { print $2 }' "$out"
}

# peak_kib COMMAND...: maximum resident set size of one run, in KiB.
peak_kib() {
    local out=$RES/time.tmp
    /usr/bin/time -f %M -o "$out" "$@" >/dev/null 2>&1 || true
    tail -n 1 "$out"
}

# mark VALUE LIMIT LABEL: "!" when VALUE exceeds LIMIT. It runs inside command
# substitutions, so the tally goes to files rather than variables.
mark() {
    echo "$3" >>"$RES/checked.list"
    if awk "BEGIN { exit !($1 > $2) }"; then
        echo "$3: $1 > $2" >>"$RES/over.list"
        printf '!'
    else
        printf ' '
    fi
}

# mark_full FONT VALUE LIMIT LABEL: the dump targets hold for the full 16 x 16
# fonts; the others' figures are shown beside them unmarked (the large fonts
# are judged by their per-byte figures below).
mark_full() {
    case $1 in
    zen16x16 | btron16x16) mark "$2" "$3" "$4" ;;
    *) printf ' ' ;;
    esac
}

# --- dumps -----------------------------------------------------------------

dump_cases=(
    "cellscope zen16x16" "cellscope han8x16" "cellscope zen32x32"
    "gridscope btron16x16" "gridscope btron8x16" "gridscope btron64x32"
)
declare -A start_ir start_rss start_ms start_pms
for prog in cellscope gridscope; do
    exe=$CELLSCOPE
    [ $prog = gridscope ] && exe=$GRIDSCOPE
    start_ir[$prog]=$(instructions "$prog-start" "$exe")
    start_rss[$prog]=$(peak_kib "$exe")
    timed "$RES/start.$prog.null.csv" null "$dump_runs" "'$exe'"
    start_ms[$prog]=$(median_ms "$RES/start.$prog.null.csv" 1)
    timed "$RES/start.$prog.pipe.csv" pipe "$dump_runs" "'$exe'"
    start_pms[$prog]=$(median_ms "$RES/start.$prog.pipe.csv" 1)
done

declare -A d_font d_text d_prog d_catfont d_cattext d_pprog d_pcat d_ir d_rss d_catrss
for c in "${dump_cases[@]}"; do
    read -r prog font <<<"$c"
    echo "dump: $prog $font.fnt -d ..." >&2
    exe=$CELLSCOPE
    [ $prog = gridscope ] && exe=$GRIDSCOPE
    fontfile=$FONTS/$font.fnt
    text=$SCRATCH/text/$prog-$font.txt
    status=0
    "$exe" "$fontfile" -d >"$text" || status=$?
    if [ $status != 255 ] || [ ! -s "$text" ]; then
        echo "$prog $fontfile -d: status $status, $(file_size "$text") bytes printed" >&2
        exit 1
    fi
    d_font[$c]=$(file_size "$fontfile")
    d_text[$c]=$(file_size "$text")

    csv=$RES/dump.$prog-$font.null.csv
    timed "$csv" null "$dump_runs" "'$exe' '$fontfile' -d" "cat '$fontfile'" "cat '$text'"
    d_prog[$c]=$(median_ms "$csv" 1)
    d_catfont[$c]=$(median_ms "$csv" 2)
    d_cattext[$c]=$(median_ms "$csv" 3)
    csv=$RES/dump.$prog-$font.pipe.csv
    timed "$csv" pipe "$dump_runs" "'$exe' '$fontfile' -d" "cat '$text'"
    d_pprog[$c]=$(median_ms "$csv" 1)
    d_pcat[$c]=$(median_ms "$csv" 2)

    d_ir[$c]=$(instructions "$prog-$font" "$exe" "$fontfile" -d)
    d_rss[$c]=$(peak_kib "$exe" "$fontfile" -d)
    d_catrss[$c]=$(peak_kib cat "$text")
done

# --- converters ------------------------------------------------------------

# Each case runs in its own directory; a graft gets a fresh system font before
# every run, program and floor alike.
conv_cases=(graft-z graft-h harvest-z harvest-h)
declare -A c_dir c_cmd c_floor c_prep c_glyphs c_in c_out c_held c_prog c_flr c_ir c_start c_rss c_srss c_frss
for c in "${conv_cases[@]}"; do
    dir=$SCRATCH/$c
    mkdir -p "$dir"
    c_dir[$c]=$dir
    case $c in
    graft-z | graft-h)
        if [ $c = graft-z ]; then
            fx=$FONTS/zen16x16.fnt sys=$ZEN_SYS esc=$ZEN_SYS_ESC src=$FONTS/btron16x16.fnt glyphs=7540
        else
            fx=$FONTS/han8x16.fnt sys=$HAN_SYS esc=$HAN_SYS_ESC src=$FONTS/btron8x16.fnt glyphs=256
        fi
        printf 'cp -f -- %q %q\n' "$src" "$dir/$sys" >"$dir/prepare.sh"
        c_prep[$c]="bash '$dir/prepare.sh'"
        c_cmd[$c]="'$GLYPHGRAFT' '$fx'"
        size=$(file_size "$src")
        c_floor[$c]="'$IO_FLOOR' '$fx' '$esc' -o '$esc' $size"
        c_in[$c]=$(($(file_size "$fx") + size))
        c_out[$c]=$size
        c_held[$c]=${c_in[$c]}
        c_glyphs[$c]=$glyphs
        ;;
    harvest-z)
        cp "$FONTS/btron16x16.fnt" "$dir/$ZEN_SYS"
        : >"$dir/prepare.sh"
        c_prep[$c]=""
        c_cmd[$c]="'$GLYPHHARVEST' z"
        c_in[$c]=$(file_size "$dir/$ZEN_SYS")
        c_held[$c]=${c_in[$c]}
        c_glyphs[$c]=7540
        ;;
    harvest-h)
        cp "$FONTS/btron8x16.fnt" "$dir/$HAN_SYS"
        : >"$dir/prepare.sh"
        c_prep[$c]=""
        c_cmd[$c]="'$GLYPHHARVEST' h"
        c_in[$c]=$(file_size "$dir/$HAN_SYS")
        c_held[$c]=${c_in[$c]}
        c_glyphs[$c]=512
        ;;
    esac
    echo "converter: $c ..." >&2
    cd "$dir"
    bash prepare.sh
    status=0
    eval "${c_cmd[$c]}" >"$RES/$c.stdout" || status=$?
    if [ $status != 0 ]; then
        echo "$c: status $status: $(cat "$RES/$c.stdout")" >&2
        exit 1
    fi
    case $c in
    harvest-z)
        c_out[$c]=$(file_size jpnzn16x.qlt)
        c_floor[$c]="'$IO_FLOOR' '$ZEN_SYS_ESC' -o jpnzn16x.qlt ${c_out[$c]}"
        ;;
    harvest-h)
        s16=$(file_size jpnhn16x.qlt) s19=$(file_size jpnhn19x.qlt)
        c_out[$c]=$((s16 + s19))
        c_floor[$c]="'$IO_FLOOR' '$HAN_SYS_ESC' -o jpnhn16x.qlt $s16 -o jpnhn19x.qlt $s19"
        ;;
    esac

    prep=()
    [ -n "${c_prep[$c]}" ] && prep=(--prepare "${c_prep[$c]}")
    csv=$RES/conv.$c.csv
    timed "$csv" null "$conv_runs" "${prep[@]}" "${c_cmd[$c]}" "${c_floor[$c]}"
    c_prog[$c]=$(median_ms "$csv" 1)
    c_flr[$c]=$(median_ms "$csv" 2)

    exe=${c_cmd[$c]%%\' *}
    exe=${exe#\'}
    c_start[$c]=$(instructions "$c-start" "$exe")
    c_srss[$c]=$(peak_kib "$exe")
    bash prepare.sh
    eval "c_ir[\$c]=\$(instructions '$c' ${c_cmd[$c]})"
    bash prepare.sh
    eval "c_rss[\$c]=\$(peak_kib ${c_cmd[$c]})"
    bash prepare.sh
    eval "c_frss[\$c]=\$(peak_kib ${c_floor[$c]})"
    cd "$ROOT"
done

# --- report ----------------------------------------------------------------

report() {
    local c prog font ratio pratio irb net r
    echo "Benchmark of the font tools, $(date -u '+%Y-%m-%d %H:%M UTC')"
    echo "host: $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)," \
        "load $(cut -d' ' -f1-3 /proc/loadavg); pinned to core: $cpu"
    echo "source: $(git -C "$ROOT" rev-parse --short HEAD 2>/dev/null || echo '?')" \
        "($(git -C "$ROOT" status --short -- lib inspect convert 2>/dev/null | wc -l) changed files in lib/ inspect/ convert/)"
    echo "runs: dumps $dump_runs, converters $conv_runs, after $warmup warm-up runs; times are medians in ms"
    echo
    echo "Dumps: wall time against cat of the printed text; ns/B: (prog - start) per byte printed"
    printf '%-10s %-15s %8s %8s | %6s %7s %8s %8s %6s %6s | %6s %7s %7s %6s %6s\n' \
        program font 'font KiB' 'text KiB' start prog 'cat font' 'cat text' ratio 'ns/B' \
        start 'prog|' 'cat|' ratio 'ns/B'
    for c in "${dump_cases[@]}"; do
        read -r prog font <<<"$c"
        ratio=$(calc 2 "${d_prog[$c]} / ${d_cattext[$c]}")
        pratio=$(calc 2 "${d_pprog[$c]} / ${d_pcat[$c]}")
        printf '%-10s %-15s %8s %8s | %6s %7s %8s %8s %5s%s %6s | %6s %7s %7s %5s%s %6s\n' "$prog" "$font.fnt" \
            "$(kib "${d_font[$c]}")" "$(kib "${d_text[$c]}")" "${start_ms[$prog]}" \
            "${d_prog[$c]}" "${d_catfont[$c]}" "${d_cattext[$c]}" "$ratio" \
            "$(mark_full "$font" "$ratio" 1.5 "$prog $font.fnt -d wall time / floor, to /dev/null")" \
            "$(calc 2 "(${d_prog[$c]} - ${start_ms[$prog]}) * 1000000 / ${d_text[$c]}")" \
            "${start_pms[$prog]}" "${d_pprog[$c]}" "${d_pcat[$c]}" "$pratio" \
            "$(mark_full "$font" "$pratio" 1.5 "$prog $font.fnt -d wall time / floor, to a pipe")" \
            "$(calc 2 "(${d_pprog[$c]} - ${start_pms[$prog]}) * 1000000 / ${d_text[$c]}")"
    done
    echo
    echo "Dumps: user-space instructions (callgrind Ir) per byte printed"
    printf '%-10s %-15s %12s %13s %9s %11s %12s\n' \
        program font 'text bytes' 'Ir' 'Ir/byte' 'start Ir' 'net Ir/byte'
    for c in "${dump_cases[@]}"; do
        read -r prog font <<<"$c"
        irb=$(calc 2 "${d_ir[$c]} / ${d_text[$c]}")
        net=$(calc 2 "(${d_ir[$c]} - ${start_ir[$prog]}) / ${d_text[$c]}")
        printf '%-10s %-15s %12s %13s %8s%s %11s %12s\n' "$prog" "$font.fnt" "${d_text[$c]}" \
            "${d_ir[$c]}" "$irb" "$(mark_full "$font" "$irb" 3 "$prog $font.fnt -d instructions per byte printed")" \
            "${start_ir[$prog]}" "$net"
    done
    echo
    echo "Dumps: peak memory (max RSS, KiB) against the font held"
    printf '%-10s %-15s %9s %9s %9s %10s %9s\n' program font 'held' 'RSS' 'RSS-held' 'start RSS' 'cat RSS'
    for c in "${dump_cases[@]}"; do
        read -r prog font <<<"$c"
        r=$(calc 0 "${d_rss[$c]} - ${d_font[$c]} / 1024")
        printf '%-10s %-15s %9s %9s %8s%s %10s %9s\n' "$prog" "$font.fnt" "$(kib "${d_font[$c]}")" \
            "${d_rss[$c]}" "$r" "$(mark "$r" 2048 "$prog $font.fnt -d peak memory beyond the font (KiB)")" \
            "${start_rss[$prog]}" "${d_catrss[$c]}"
    done
    echo
    echo "Converters: wall time against io_floor, instructions per glyph, peak memory (KiB)"
    printf '%-10s %6s %8s %8s | %8s %8s %7s | %9s %9s | %8s %6s %9s %10s %9s\n' \
        run glyphs 'in KiB' 'out KiB' prog floor ratio 'Ir/glyph' 'net' held RSS 'RSS-held' 'start RSS' 'floor RSS'
    for c in "${conv_cases[@]}"; do
        ratio=$(calc 2 "${c_prog[$c]} / ${c_flr[$c]}")
        irb=$(calc 0 "${c_ir[$c]} / ${c_glyphs[$c]}")
        net=$(calc 0 "(${c_ir[$c]} - ${c_start[$c]}) / ${c_glyphs[$c]}")
        r=$(calc 0 "${c_rss[$c]} - ${c_held[$c]} / 1024")
        printf '%-10s %6s %8s %8s | %8s %8s %6s%s | %9s %9s | %8s %6s %8s%s %10s %9s\n' "$c" "${c_glyphs[$c]}" \
            "$(kib "${c_in[$c]}")" "$(kib "${c_out[$c]}")" "${c_prog[$c]}" "${c_flr[$c]}" "$ratio" \
            "$(mark "$ratio" 1.5 "$c wall time / floor")" "$irb" "$net" \
            "$(kib "${c_held[$c]}")" "${c_rss[$c]}" "$r" "$(mark "$r" 2048 "$c peak memory beyond its files (KiB)")" \
            "${c_srss[$c]}" "${c_frss[$c]}"
    done
    echo
    echo "Large glyphs: the large font's per-byte figure / the 16x16 font's"
    printf '%-36s %9s %12s %13s %13s\n' pair 'Ir/B' 'net Ir/B' 'ns/B (null)' 'ns/B (pipe)'
    local big small p a b f1 f2 f3 f4
    for p in "cellscope zen32x32 zen16x16" "gridscope btron64x32 btron16x16"; do
        read -r prog big small <<<"$p"
        a="$prog $big" b="$prog $small"
        f1=$(calc 2 "(${d_ir[$a]} / ${d_text[$a]}) / (${d_ir[$b]} / ${d_text[$b]})")
        f2=$(calc 2 "((${d_ir[$a]} - ${start_ir[$prog]}) / ${d_text[$a]}) / ((${d_ir[$b]} - ${start_ir[$prog]}) / ${d_text[$b]})")
        f3=$(calc 2 "((${d_prog[$a]} - ${start_ms[$prog]}) / ${d_text[$a]}) / ((${d_prog[$b]} - ${start_ms[$prog]}) / ${d_text[$b]})")
        f4=$(calc 2 "((${d_pprog[$a]} - ${start_pms[$prog]}) / ${d_text[$a]}) / ((${d_pprog[$b]} - ${start_pms[$prog]}) / ${d_text[$b]})")
        printf '%-36s %8s%s %11s%s %12s%s %12s%s\n' "$prog $big / $small" \
            "$f1" "$(mark "$f1" 1.2 "$prog $big / $small, Ir per byte")" \
            "$f2" "$(mark "$f2" 1.2 "$prog $big / $small, net Ir per byte")" \
            "$f3" "$(mark "$f3" 1.2 "$prog $big / $small, net ns per byte to /dev/null")" \
            "$f4" "$(mark "$f4" 1.2 "$prog $big / $small, net ns per byte to a pipe")"
    done
    echo
    echo "Targets: dumps of the full 16x16 fonts <= 1.5 x floor wall time and <= 3 Ir per byte printed;"
    echo "converters <= 1.5 x floor wall time; peak memory <= files held + 2048 KiB;"
    echo "large fonts' per-byte figures <= 1.2 x the 16x16 ones. ! marks a figure over its target."
}

: >"$RES/checked.list"
: >"$RES/over.list"
{
    report
    echo "Over target: $(wc -l <"$RES/over.list") of $(wc -l <"$RES/checked.list") figures"
    sed 's/^/  /' "$RES/over.list"
} >"$RES/summary.txt"
cat "$RES/summary.txt"
