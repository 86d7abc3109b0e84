#!/usr/bin/env bash
# The web page against the native glyphport: the module's size gzipped, the
# module's runs in Node.js, the time from a font to its drawn sheet, and the
# tab's peak memory. See bench/README.md.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
rounds=${1:-7}
need_tools cmake:cmake c++:g++ emcc:emscripten node:nodejs chromium:chromium chromedriver:chromium-driver gzip:gzip \
    pcf2bdf:pcf2bdf
echo "building (Release) in $BUILD and the page in build/web ..." >&2
build_all
sh "$ROOT/scripts/web.sh" >/dev/null
web=$ROOT/build/web
for file in glyphport.wasm glyphport.js; do
    echo "$file: $(file_size "$web/$file") bytes, $(gzip -9 -c "$web/$file" | wc -c) gzipped"
done
echo "the whole page: $(cat "$web"/*.html "$web"/*.js "$web"/*.css "$web"/*.wasm | gzip -9 | wc -c) bytes gzipped"
need_fonts /usr/share/fonts/X11/misc/shnmk16.pcf.gz:xfonts-shinonome \
    /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf:fonts-ipafont-gothic
# The module in Node.js against the native program, pair by pair.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
for output in out.fnt out.png; do
    node "$BENCH_SRC/web_node.js" "$web" "$BUILD/convert/glyphport" 21 /usr/share/fonts/X11/misc/shnmk16.pcf.gz $output -v
    node "$BENCH_SRC/web_node.js" "$web" "$BUILD/convert/glyphport" 11 \
        /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf $output -v --size 16
done
/usr/bin/python3 "$BENCH_SRC/web_page.py" "$web" "$BUILD/convert/glyphport" "$rounds"
