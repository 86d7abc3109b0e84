#!/bin/sh
# The long crash run: each converter killed at CRASH_RUNS (default 500)
# random moments for each of SIGINT, SIGTERM, SIGHUP and SIGKILL, and every
# file checked after each kill; prints the counts. The test suite runs the
# same test with 20 kills each.
set -eu
cd "$(dirname "$0")/.."
sh scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc 2>/dev/null || echo 2)" --target crash_run_test >/dev/null
CRASH_RUNS=${CRASH_RUNS:-500} build/default/tests/crash_run_test
