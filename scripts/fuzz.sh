#!/bin/sh
# Builds the fuzz targets and runs each of them for a bounded time, all at
# once, on a scratch copy of its seed corpus (fuzz/corpus/ is never grown).
# Fails when any target finds an input that breaks a check or the sanitizers;
# the input is then kept and its path printed.
#
#   FUZZ_SECONDS  seconds for each target (default 60)
#   FUZZ_JOBS     fuzzing processes for each target (default 1)
#   FUZZ_MAX_LEN  largest input in bytes (default 16384)
#   FUZZ_BUILD    build directory (default build/fuzz, the fuzz preset's)
set -eu
cd "$(dirname "$0")/.."
root=$PWD
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-1}
max_len=${FUZZ_MAX_LEN:-16384}
build=${FUZZ_BUILD:-build/fuzz}
targets="fontx2_font btron_font programs glyphport"

sh scripts/deps.sh debian-archive-keyring
# FreeType built for the fuzzer's coverage and the sanitizers, so that its
# code is searched too.
sh scripts/fuzz-deps.sh
cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target fontx2_font_fuzz btron_font_fuzz programs_fuzz glyphport_fuzz >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/fuzz-run.XXXXXX")
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

pids=""
for target in $targets; do
    mkdir -p "$work/$target/corpus" "$work/$target/findings"
    cp "$root/fuzz/corpus/$target/"* "$work/$target/corpus/"
    # glyphport's messages would fill the log; the fuzzer's own output and
    # the sanitizers' reports still come.
    quiet=""
    [ "$target" = glyphport ] && quiet="-close_fd_mask=2"
    job=1
    while [ "$job" -le "$jobs" ]; do
        "$root/$build/fuzz/${target}_fuzz" $quiet -max_total_time="$seconds" -max_len="$max_len" -timeout=30 \
            -print_final_stats=1 -artifact_prefix="$work/$target/findings/" "$work/$target/corpus" \
            >"$work/$target/log.$job" 2>&1 &
        pids="$pids $!:$target:$job"
        job=$((job + 1))
    done
done

failed=0
for entry in $pids; do
    pid=${entry%%:*}
    if ! wait "$pid"; then
        rest=${entry#*:}
        echo "${rest%%:*} (job ${rest#*:}) stopped with a finding:"
        tail -n 40 "$work/${rest%%:*}/log.${rest#*:}"
        failed=1
    fi
done

echo
for target in $targets; do
    runs=$(cat "$work/$target"/log.* | sed -n 's/^stat::number_of_executed_units: *//p' |
        awk '{ n += $1 } END { print n + 0 }')
    printf '%-12s %12s executions in %s s x %s job(s)\n' "$target" "$runs" "$seconds" "$jobs"
done

findings=$(find "$work" -path '*/findings/*' -type f | sort)
if [ "$failed" -ne 0 ] || [ -n "$findings" ]; then
    echo
    echo "findings (logs and scratch corpora kept in $work):"
    echo "${findings:-  none saved; see the logs}"
    exit 1
fi
rm -rf "$work"
echo "fuzzing: no findings"
