# Shared by bench/run.sh and bench/check_outputs.sh: tool check, build, fonts.
# Sourced, not run.

BENCH_SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(dirname "$BENCH_SRC")
BUILD=${BENCH_BUILD_DIR:-$ROOT/build/bench}

CELLSCOPE=$BUILD/inspect/cellscope
GRIDSCOPE=$BUILD/inspect/gridscope
GLYPHGRAFT=$BUILD/convert/glyphgraft
GLYPHHARVEST=$BUILD/convert/glyphharvest
MAKE_FONTS=$BUILD/bench/make_bench_fonts
IO_FLOOR=$BUILD/bench/io_floor

# The system fonts' Shift_JIS names, raw and as io_floor's \xHH spelling.
ZEN_SYS=$'\x8a\xee\x96\x7b\x96\xbe\x92\xa9.000'
HAN_SYS=$'\x8a\xee\x96\x7b\x89\x70\x90\x94.000'
ZEN_SYS_ESC='\x8a\xee\x96\x7b\x96\xbe\x92\xa9.000'
HAN_SYS_ESC='\x8a\xee\x96\x7b\x89\x70\x90\x94.000'

# need_tools TOOL:PACKAGE... : names every missing tool with the Debian
# package that brings it, and stops. Nothing is installed from here.
need_tools() {
    local missing=() item tool package
    for item in "$@"; do
        tool=${item%%:*}
        package=${item#*:}
        if ! command -v "$tool" >/dev/null 2>&1; then
            missing+=("$tool (Debian package: $package)")
        fi
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "missing tools:" >&2
        printf '  %s\n' "${missing[@]}" >&2
        echo "install them (for instance: apt-get install -y <package>) and run again" >&2
        exit 2
    fi
}

# need_fonts FILE:PACKAGE... : likewise for the Debian fonts a run reads.
need_fonts() {
    local missing=() item
    for item in "$@"; do
        [ -f "${item%%:*}" ] || missing+=("${item%%:*} (Debian package: ${item#*:})")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "missing fonts:" >&2
        printf '  %s\n' "${missing[@]}" >&2
        exit 2
    fi
}

# Release build of the four programs and the benchmark's tools, in $BUILD.
build_all() {
    mkdir -p "$BUILD"
    local log=$BUILD/bench-build.log
    if ! { cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DFONT_TOOLS_BENCH=ON \
               -DFONT_TOOLS_TESTS=OFF -DFONT_TOOLS_FUZZ=OFF &&
           cmake --build "$BUILD" -j "${BENCH_JOBS:-4}"; } >"$log" 2>&1; then
        tail -n 40 "$log" >&2
        echo "build failed; full log: $log" >&2
        exit 1
    fi
}

# make_fonts DIR: the benchmark fonts, the same bytes on every run.
make_fonts() {
    "$MAKE_FONTS" "$1" || { echo "font generation failed" >&2; exit 1; }
}

file_size() { stat -c %s "$1"; }

# codes_of FONT OUT [OPTIONS...]: the codes of glyphport's BDF of the font,
# one a line, the glyphs a floor loads for it. unicode_codes_of: those of its
# full-width set as code points (a JIS BDF recoded), for a Unicode font's
# FONTX2 or sheet.
codes_of() {
    local font=$1 out=$2
    shift 2
    "$GLYPHPORT" "$@" --to bdf "$font" - | awk '/^ENCODING / { print $2 }' > "$out"
}
unicode_codes_of() {
    local font=$1 out=$2
    shift 2
    "$GLYPHPORT" "$@" --full --encoding jis --to bdf "$font" - |
        "$GLYPHPORT" --encoding unicode --to bdf - - | awk '/^ENCODING / { print $2 }' > "$out"
}

# compare NAME RUNS COMMAND... -- FLOOR...: pair_runs's ratio of the command
# to the floor over RUNS pairs, on one line; $PAIRS is pair_runs.
compare() {
    local name=$1 n=$2
    shift 2
    "$PAIRS" "$n" "$@" | awk -v name="$name" '{
        printf "%-44s ratio %.2f (min %.2f, max %.2f)  %8.2f ms, floor %8.2f ms  peak %6d KiB, floor %6d KiB\n",
            name, $3, $2, $4, $6, $8, $10, $12 }'
}

# parse_runs DEFAULT ARGS...: sets `runs` from --runs N (DEFAULT without it);
# --help prints the script's opening comment.
parse_runs() {
    runs=$1
    shift
    while [ $# -gt 0 ]; do
        case $1 in
        --runs) runs=${2:?--runs needs a number}; shift ;;
        -h | --help) sed -n '2,/^set /{/^#/p}' "$0"; exit 0 ;;
        *) echo "unknown argument $1" >&2; exit 2 ;;
        esac
        shift
    done
}

# pair_setup NAME: the Release build, the programs the pairs run (GLYPHPORT,
# FLOOR, PAIRS) and an empty folder SCRATCH=build/bench/NAME-scratch, removed
# on exit.
pair_setup() {
    need_tools cmake:cmake c++:g++ /usr/bin/time:time awk:mawk
    echo "building (Release) in $BUILD ..." >&2
    build_all
    # BENCH_GLYPHPORT times another build (an earlier commit's) against these floors.
    GLYPHPORT=${BENCH_GLYPHPORT:-$BUILD/convert/glyphport}
    FLOOR=$BUILD/bench/freetype_floor
    PAIRS=$BUILD/bench/pair_runs
    SCRATCH=$BUILD/$1-scratch
    rm -rf "$SCRATCH"
    mkdir -p "$SCRATCH"
    trap 'rm -rf "$SCRATCH"' EXIT
}
