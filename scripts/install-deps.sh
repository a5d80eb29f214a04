#!/usr/bin/env bash
# Installs the Debian packages that building and running the intro need; with
# --tests also the tools the test suite, the benchmarks and the checks use.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  # build
  build-essential cmake pkg-config git
  libsdl2-dev libgl-dev libglu1-mesa-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libturbojpeg0-dev libopenmpt-dev libpng-dev libdeflate-dev
  # the headers of ffmpeg's libraries, which a .mkv capture loads if ffmpeg is there
  libavcodec-dev libavformat-dev libavutil-dev
  # run.sh records the show to a video where there is no display
  ffmpeg
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev libx11-dev libxfixes-dev
  # a real X server, window tools, picture and sound checks, install checks
  xvfb xauth x11-utils xfonts-base xdotool imagemagick sox
  desktop-file-utils appstream man-db dpkg-dev file lintian
  # the Wayland window tests: weston nested in Xvfb, libdecor's title bars
  weston libdecor-0-plugin-1-cairo
  valgrind clang-14  # memcheck over the show and the fuzz targets
  bindfs  # a FUSE folder, where files cannot start without a name (no O_TMPFILE)
  python3  # the tests' check that such a folder really has no O_TMPFILE
)

for arg in "$@"; do
  case "$arg" in
    --tests) packages+=("${test_packages[@]}") ;;
    *) echo "usage: install-deps.sh [--tests]" >&2; exit 64 ;;
  esac
done

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
