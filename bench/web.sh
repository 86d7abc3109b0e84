#!/usr/bin/env bash
# The web page against the native glyphport: the module's size gzipped, the
# time from a font to its drawn sheet, and the tab's peak memory. See
# bench/README.md.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
rounds=${1:-7}
need_tools cmake:cmake c++:g++ emcc:emscripten chromium:chromium chromedriver:chromium-driver gzip:gzip pcf2bdf:pcf2bdf
echo "building (Release) in $BUILD and the page in build/web ..." >&2
build_all
sh "$ROOT/scripts/web.sh" >/dev/null
web=$ROOT/build/web
for file in glyphport.wasm glyphport.js; do
    echo "$file: $(file_size "$web/$file") bytes, $(gzip -9 -c "$web/$file" | wc -c) gzipped"
done
echo "the whole page: $(cat "$web"/*.html "$web"/*.js "$web"/*.css "$web"/*.wasm | gzip -9 | wc -c) bytes gzipped"
/usr/bin/python3 "$BENCH_SRC/web_page.py" "$web" "$BUILD/convert/glyphport" "$rounds"
