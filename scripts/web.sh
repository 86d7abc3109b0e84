#!/bin/sh
# Builds the web page into build/web/: the page's own files, glyphport and
# its libraries compiled to WebAssembly, and the licences of what the module
# holds. With --serve, then serves it on 127.0.0.1 only (PORT, default 8000).
set -eu
cd "$(dirname "$0")/.."
serve=no
case "${1:-}" in
--serve) serve=yes ;;
"") ;;
*) echo "usage: sh scripts/web.sh [--serve]" >&2; exit 2 ;;
esac
# The Linux libraries name the versions that scripts/wasm-deps.sh builds.
sh scripts/deps.sh emscripten debian-archive-keyring libfreetype-dev libpng-dev zlib1g-dev python3
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
sh scripts/wasm-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8
cmake --preset wasm >/dev/null
cmake --build --preset wasm -j "$jobs" >/dev/null

out=build/web
src=build/wasm-deps/src
rm -rf "$out"
mkdir -p "$out/licenses"
cp web/index.html web/page.js web/sheet.js web/worker.js web/style.css web/favicon.svg build/wasm/web/glyphport.js build/wasm/web/glyphport.wasm \
    "$out/"
cp LICENSE "$out/licenses/LICENSE.txt"
cp "$src/freetype/docs/FTL.TXT" "$src/freetype/docs/GPLv2.TXT" "$out/licenses/"
cp "$src/libpng1.6/LICENSE" "$out/licenses/libpng-LICENSE.txt"
cp "$src/zlib/LICENSE" "$out/licenses/zlib-LICENSE.txt"
echo "web: $out/ ($(gzip -9 -c "$out/glyphport.wasm" | wc -c) bytes of module, gzipped)"

if [ "$serve" = yes ]; then
    port=${PORT:-8000}
    echo "web: serving http://127.0.0.1:$port/ (Ctrl-C stops)"
    cd "$out"
    exec python3 -m http.server --bind 127.0.0.1 "$port"
fi
