#!/bin/sh
# Cross-compiles the Windows programs with MinGW-w64 and tests them under Wine
# against the Linux build. Installs the toolchain and Wine when missing (root).
set -eu
cd "$(dirname "$0")/.."
# The Linux libraries name the versions that scripts/mingw-deps.sh builds.
sh scripts/deps.sh g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 libfreetype-dev libpng-dev \
    debian-archive-keyring
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs" --target programs >/dev/null
sh scripts/mingw-deps.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs" >/dev/null
bash tests/wine/run.sh build/default build/windows

# The zip for Windows users: the programs, their README, the licence, the
# manual pages as HTML and the sample fonts as examples.
rm -f build/windows/bitmap-font-tools-*-win64.zip
(cd build/windows && cpack -G ZIP >/dev/null)
zip=$(ls build/windows/bitmap-font-tools-*-win64.zip)
listing=$(unzip -Z1 "$zip" | sed 's|^[^/]*/||' | grep -v '/$' | LC_ALL=C sort | tr '\n' ' ')
expected="LICENSE README.txt cellscope.exe examples/eisu8x16.btron examples/mincho16.btron \
examples/shnm8x16r.fnt examples/shnmk16min.fnt glyphgraft.exe glyphharvest.exe glyphport.exe gridscope.exe \
manual/cellscope.html manual/glyphgraft.html manual/glyphharvest.html manual/glyphport.html manual/gridscope.html "
if [ "$listing" != "$expected" ]; then
    echo "windows zip: unexpected contents: $listing"
    exit 1
fi
# Every line of the README ends in CR LF.
lines=$(unzip -p "$zip" '*/README.txt' | wc -l)
crlf=$(unzip -p "$zip" '*/README.txt' | grep -c "$(printf '\r')\$" || true)
if [ "$lines" -eq 0 ] || [ "$crlf" -ne "$lines" ]; then
    echo "windows zip: README.txt has $crlf CR LF line ends in $lines lines"
    exit 1
fi
# Each program stands alone: it imports only DLLs that every Windows has.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
unzip -q "$zip" -d "$unpacked"
for program in "$unpacked"/*/*.exe; do
    for dll in $(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z'); do
        case $dll in
        kernel32.dll | msvcrt.dll | shell32.dll | advapi32.dll | user32.dll) ;;
        *)
            echo "windows zip: $(basename "$program") needs $dll"
            exit 1
            ;;
        esac
    done
done
echo "windows zip: $zip"
