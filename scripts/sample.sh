#!/bin/sh
# Builds the programs and takes the sample fonts along the whole road, in
# build/sample-road/: graft a Gothic FONTX2 font and the half-width sample into
# copies of the sample system fonts, show one glyph before and after, harvest
# FONTX2 fonts back and look at those, then carry the harvested font to BDF and
# back with glyphport and draw the system font as a glyph sheet.
set -eu
cd "$(dirname "$0")/.."
sh scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc 2>/dev/null || echo 2)" --target programs >/dev/null
bin=$PWD/build/default
samples=$PWD/samples
gothic=$PWD/tests/fonts/fontx2/ILGZ16XB.FNT
work=$PWD/build/sample-road
rm -rf "$work"
mkdir -p "$work"
cd "$work"

mincho=$(printf '\212\356\226\173\226\276\222\251.000')   # 基本明朝.000 in Shift_JIS
eisu=$(printf '\212\356\226\173\211\160\220\224.000')     # 基本英数.000 in Shift_JIS
cp "$samples/mincho16.btron" "$mincho"
cp "$samples/eisu8x16.btron" "$eisu"
chmod u+w "$mincho" "$eisu"   # glyphgraft replaces only a font that may be written

step() { printf '\n$ %s\n' "$*"; }

step "gridscope 基本明朝.000"
"$bin/inspect/gridscope" "$mincho" || true   # the inspectors end with 255 on every run
step "gridscope 基本明朝.000 -d  (the glyph of JIS 0x3021 before the graft)"
"$bin/inspect/gridscope" "$mincho" -d > before.dump || true
grep -A16 '^>3021$' before.dump
echo "($(grep -c '^>' before.dump) glyphs, $(wc -c < before.dump) bytes)"

step glyphgraft ILGZ16XB.FNT
"$bin/convert/glyphgraft" "$gothic" && echo "(status 0)"
step glyphgraft shnm8x16r.fnt
"$bin/convert/glyphgraft" "$samples/shnm8x16r.fnt" && echo "(status 0)"

step "gridscope 基本明朝.000 -d  (the same glyph after the graft)"
"$bin/inspect/gridscope" "$mincho" -d > after.dump || true
grep -A16 '^>3021$' after.dump
cmp -s "$mincho" "$samples/mincho16.btron" || echo "(基本明朝.000 changed)"

step glyphharvest z
"$bin/convert/glyphharvest" z && echo "(status 0)"
step glyphharvest h
"$bin/convert/glyphharvest" h && echo "(status 0)"
ls -l jpnzn16x.qlt jpnhn16x.qlt jpnhn19x.qlt

step "cellscope jpnzn16x.qlt | head"
"$bin/inspect/cellscope" jpnzn16x.qlt > zenkaku.report || true
head -n 9 zenkaku.report
step "cellscope jpnhn19x.qlt -d  (the glyph of code 0x41)"
"$bin/inspect/cellscope" jpnhn19x.qlt -d > hankaku.dump || true
head -n 4 hankaku.dump
grep -A19 '^>0041$' hankaku.dump

step "glyphport jpnzn16x.qlt jpnzn16x.bdf  (and back to FONTX2)"
"$bin/convert/glyphport" jpnzn16x.qlt jpnzn16x.bdf && echo "(status 0)"
head -n 3 jpnzn16x.bdf
"$bin/convert/glyphport" jpnzn16x.bdf back.fnt
# The CodeTables may cut the runs differently; the glyphs must be the same.
"$bin/inspect/cellscope" jpnzn16x.qlt -d | sed -n '/^>/,$p' > harvested.glyphs
"$bin/inspect/cellscope" back.fnt -d | sed -n '/^>/,$p' > back.glyphs
cmp harvested.glyphs back.glyphs
echo "(back.fnt holds the same $(grep -c '^>' back.glyphs) glyphs)"
step "glyphport 基本明朝.000 mincho.png --range 2421-257e"
"$bin/convert/glyphport" "$mincho" mincho.png --range 2421-257e && echo "(status 0)"
echo "($(wc -c < mincho.png) bytes of PNG)"
echo
echo "the road ran through; its files are in build/sample-road"
