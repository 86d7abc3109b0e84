#!/bin/sh
# Installs the build and test tools this project needs, and the further Debian
# packages named as arguments, when they are missing. Needs root (or sudo)
# only when something is missing.
#
#   sh scripts/deps.sh [PACKAGE...]
set -eu
# FreeType, zlib and libpng for glyphport; the Debian fonts and tools its tests read.
packages="cmake make g++ clang libclang-rt-dev libgtest-dev libpng-dev mandoc dpkg-dev lintian libfreetype-dev
    zlib1g-dev xfonts-utils strace acl xfonts-shinonome xfonts-unifont fonts-ipafont-gothic pcf2bdf
    dosfstools mtools xfonts-mplus xfonts-wqy xfonts-jmk xfonts-kaname fonts-vlgothic fonts-misaki
    fonts-ipaexfont-gothic fonts-wqy-zenhei xfonts-jisx0213 xfonts-intl-japanese xfonts-base xfonts-ayu
    fonts-ipafont-mincho"
missing=""
for p in $packages "$@"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -q
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing
