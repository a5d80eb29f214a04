#!/usr/bin/env bash
# Installs what is missing, builds the intro and starts it. On a machine with no
# display to show it on, it captures the show to a video instead and says where.
# Watching needs only what building needs; ffmpeg and its libraries' headers
# come only when the program is to capture.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/common.sh

offline=0
captures=0
for arg in "$@"; do
  case "$arg" in --capture* | --video*) captures=1 ;; esac
done
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  offline=1
  for arg in "$@"; do
    case "$arg" in
      --capture* | --video* | --help | -h | --version) offline=0 ;;
    esac
  done
fi
[ "$offline" = 1 ] && captures=1
video="$PWD/build/quenmar-intro.mp4"
if [ "$offline" = 1 ]; then
  # Said before the build, so nobody waits without knowing what for.
  say "no display here; after building, the show (160 s) is captured to $video," \
      "which takes about a minute"
fi

if [ "$captures" = 1 ]; then bash scripts/install-deps.sh --capture; else bash scripts/install-deps.sh; fi
cmake -S . -B build -DQUENMAR_BUILD_TESTS=OFF -DQUENMAR_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build -j"$(build_jobs)" --target quenmar-intro

if [ "$offline" = 1 ]; then
  ./build/quenmar-intro --video "$video" "$@"
  say "the show is in $video (play it with: ffplay $video)"
  exit 0
fi
exec ./build/quenmar-intro "$@"
