#!/usr/bin/env bash
# Memcheck over three minutes of show time: the offline capture draws every
# scene on the manual clock at 5 frames a second, headless, and writes its
# frames and music. Prints memcheck's summary; exits non-zero on any error or
# on memory definitely lost.
#   scripts/valgrind-show.sh [SECONDS] [FPS]     (defaults 180 and 5)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-180}"
fps="${2:-5}"
build="${VALGRIND_BUILD_DIR:-build-valgrind}"
. scripts/lib/common.sh

bash scripts/install-deps.sh
apt_install valgrind
# Debug information and no sanitizers: memcheck reads our own frames by name.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENMAR_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(build_jobs 4)" --target quenmar-intro >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
log="$work/memcheck.log"

status=0
# One rasteriser thread keeps memcheck's serialised run short; --jobs 1 draws
# in the process memcheck watches (drawing processes would run untraced).
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=0 \
  valgrind --tool=memcheck --keep-debuginfo=yes --leak-check=full --show-leak-kinds=definite \
           --errors-for-leak-kinds=definite --track-origins=yes --num-callers=30 \
           --suppressions=tests/valgrind/show.supp --error-exitcode=99 --log-file="$log" \
           "$build/quenmar-intro" --capture "$work/frames" --fps "$fps" --seconds "$seconds" --jobs 1 \
           2>"$work/stderr" || status=$?

frames=$(find "$work/frames" -name 'frame-*.png' | wc -l)
echo "show time ${seconds} s at ${fps} fps: ${frames} frames captured, program exit ${status}"
grep -E 'ERROR SUMMARY|definitely lost|indirectly lost|possibly lost|still reachable|suppressed:' "$log" \
  | sed 's/^==[0-9]*== //'
if [ "$status" -ne 0 ]; then
  echo "--- memcheck report ---"
  grep -v '^==[0-9]*== *$' "$log" | sed 's/^==[0-9]*== //' | head -200
  exit 1
fi
