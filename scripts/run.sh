#!/usr/bin/env bash
# Installs what is missing, builds the intro and starts it. On a machine with no
# display to show it on, it captures the show to a video instead and says where.
set -euo pipefail
cd "$(dirname "$0")/.."

offline=0
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  offline=1
  for arg in "$@"; do
    case "$arg" in
      --capture* | --video* | --help | -h | --version) offline=0 ;;
    esac
  done
fi
video="$PWD/build/quenmar-intro.mp4"
if [ "$offline" = 1 ]; then
  # Said before the build, so nobody waits without knowing what for.
  echo "run.sh: no display here; after building, the show (160 s) is captured to $video," \
       "which takes about a minute" >&2
fi

bash scripts/install-deps.sh
cmake -S . -B build -DQUENMAR_BUILD_TESTS=OFF -DQUENMAR_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target quenmar-intro

if [ "$offline" = 1 ]; then
  ./build/quenmar-intro --video "$video" "$@"
  echo "run.sh: the show is in $video (play it with: ffplay $video)" >&2
  exit 0
fi
exec ./build/quenmar-intro "$@"
