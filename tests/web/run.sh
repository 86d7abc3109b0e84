#!/bin/sh
# Builds the web page and the native glyphport, and holds the page, in
# headless Chromium, to the native program (tests/web/page_test.py), and
# its worker, under node, to a module that runs out of memory
# (tests/web/worker_memory_test.js).
set -eu
cd "$(dirname "$0")/../.."
sh scripts/deps.sh chromium chromium-driver python3-selenium
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs" --target glyphport >/dev/null
sh scripts/web.sh >/dev/null
/usr/bin/python3 tests/web/page_test.py build/web build/default/convert/glyphport
NODE_PATH="${NODE_PATH:-/usr/share/nodejs}" node tests/web/worker_memory_test.js build/web samples/shnmk16min.fnt
