#!/usr/bin/env bash
# Installs what is missing, builds the intro and starts it. On a machine with no
# display to show it on, it captures the show to a video instead and says where.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DQUENMAR_BUILD_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target quenmar-intro

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  offline=1
  for arg in "$@"; do
    case "$arg" in
      --capture* | --video* | --help | -h | --version) offline=0 ;;
    esac
  done
  if [ "$offline" = 1 ]; then
    video="$PWD/build/quenmar-intro.mp4"
    echo "run.sh: no display here; capturing the show to $video instead" >&2
    ./build/quenmar-intro --video "$video" "$@"
    echo "run.sh: the show is in $video (play it with: ffplay $video)" >&2
    exit 0
  fi
fi
exec ./build/quenmar-intro "$@"
