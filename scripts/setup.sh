#!/usr/bin/env bash
# Installs what the build, the sample data and the tests need (Debian 12).
set -euo pipefail
pkgs=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libx11-dev libjpeg62-turbo-dev libpng-dev zlib1g-dev libgtk-3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-pil python3-numpy fonts-dejavu-core
  imagemagick netpbm libjpeg-turbo-progs openscenegraph xvfb xauth x11-utils
  libegl1 libegl-mesa0 libgl1-mesa-dri xdotool
  libfluidsynth-dev fluidsynth timgm6mb-soundfont
  libmpeg2-4-dev mpeg2dec ffmpeg
  libsane-dev sane-utils libcups2-dev cups cups-client cups-bsd ghostscript
  libepoxy-dev espeak-ng desktop-file-utils xdg-utils
  clang libclang-rt-14-dev libfuzzer-14-dev
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
