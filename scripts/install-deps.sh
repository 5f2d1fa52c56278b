#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and runs with.
# Does nothing when everything is already there.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libprotobuf-dev protobuf-compiler libflatbuffers-dev flatbuffers-compiler
  libsdl2-dev libfreetype-dev libjpeg-dev libvorbis-dev libogg-dev libspeex-dev
  zlib1g-dev libpng-dev
  liblua5.4-dev
  fonts-dejavu-core fonts-dejavu-extra
  clang libclang-rt-14-dev
  xvfb xdotool libx11-dev libxtst-dev x11-xkb-utils
  libpixman-1-dev
  nettle-dev libcurl4-openssl-dev python3
  libcairo2-dev libfontconfig-dev fonts-noto-color-emoji
  ccache
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
