#!/usr/bin/env bash
# Builds the intro and its benchmarks (Release) and prints one table of figures.
# Times on a shared machine vary from run to run, so every figure is a ratio of
# two things measured side by side in this run.
#   bash scripts/bench.sh            everything (a few minutes)
#   BENCH_SKIP_CAPTURE=1 bash ...    without the two offline captures
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build="$root/build-bench"
jobs=$(( $(nproc) < 4 ? $(nproc) : 4 ))

bash scripts/install-deps.sh --tests
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUENMAR_BUILD_TESTS=OFF -DQUENMAR_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j"$jobs" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy
intro_bin="$build/quenmar-intro"
b="$build/bench"
rows=()
row() { rows+=("$(printf '%-46s %-9s %-9s %s' "$1" "$2" "$3" "$4")"); }
now() { date +%s.%N; }
calc() { awk "BEGIN { printf \"$1\", $2 }"; }
met() { awk "BEGIN { print ($1) ? \"met\" : \"not met\" }"; }

# The machine.
gl_line=""
if [ -x "$b/quenmar_frame_bench" ]; then
  gl_line=$(SDL_VIDEODRIVER=offscreen "$b/quenmar_frame_bench" --check | tee "$work/check" | sed -n 's/^gl //p')
fi
cpu=$(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //')
echo "Machine: $(nproc) CPUs, $cpu; ${gl_line:-GL unknown}; load $(cut -d' ' -f1-3 /proc/loadavg)"
echo

# 1. Frame cost: each scene against its floor and against an empty frame. The
#    main figures rasterise on one thread (LP_NUM_THREADS=0), so that the whole
#    cost of a frame is on the clock and the ratio holds still; the "calls" rows
#    fill one pixel only, which leaves the cost of the drawing calls; the last
#    row of a scene is as the program runs, with llvmpipe's threads (noisier).
if [ -x "$b/quenmar_frame_bench" ]; then
  echo "frames..." >&2
  frames() {
    SDL_VIDEODRIVER=offscreen "$b/quenmar_frame_bench" --benchmark_format=csv --benchmark_min_time=0.3 \
      --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true \
      --benchmark_report_aggregates_only=true "$@" 2>/dev/null
  }
  LP_NUM_THREADS=0 frames >"$work/frames1.csv"
  frames --benchmark_filter=-calls >"$work/frames.csv"
  median() { awk -F, -v n="\"$2/real_time_median\"" '$1 == n { print $3 }' "$work/$1"; }
  empty1=$(median frames1.csv empty)
  for scene in credits logo particles; do
    intro1=$(median frames1.csv "$scene/intro"); floor1=$(median frames1.csv "$scene/floor")
    calls=$(median frames1.csv "$scene/intro-calls"); floorCalls=$(median frames1.csv "$scene/floor-calls")
    introT=$(median frames.csv "$scene/intro"); floorT=$(median frames.csv "$scene/floor")
    same=$(awk -v s="$scene" '$1 == "floor" && $2 == s { print $3 }' "$work/check")
    goal="-"; state="-"
    if [ "$scene" = particles ]; then goal="<= 1.10"; state=$(met "$intro1 / $floor1 <= 1.10"); fi
    row "1. $scene frame / floor" "$(calc %.3f "$intro1 / $floor1")" "$goal" \
      "$state ($(calc '%.3f ms vs %.3f ms; floor pixels ' "$intro1, $floor1")${same:-?})"
    row "   $scene frame / empty frame" "$(calc %.2f "$intro1 / $empty1")" "-" "$(calc '%.3f ms empty' "$empty1")"
    row "   $scene drawing calls / floor's" "$(calc %.2f "$calls / $floorCalls")" "-" \
      "$(calc '%.3f ms vs %.3f ms, 1x1 scissor' "$calls, $floorCalls")"
    row "   $scene frame / floor, llvmpipe threads" "$(calc %.3f "$introT / $floorT")" "-" \
      "$(calc '%.3f ms vs %.3f ms' "$introT, $floorT")"
  done
else
  row "1. frame cost" "n/a" "<= 1.10" "not available: the scenes are not in this tree"
fi

# 2. Offline capture of the whole show at 60 fps, as a multiple of real time.
usage=$("$intro_bin" --help 2>/dev/null || true)
if [ -z "${BENCH_SKIP_CAPTURE:-}" ] && [[ "$usage" == *--capture* ]]; then
  echo "capture to PNG + WAV..." >&2
  mkdir "$work/frames"
  t0=$(now); SDL_VIDEODRIVER=offscreen "$intro_bin" --capture "$work/frames" 2>/dev/null; t1=$(now)
  show=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/frames/audio.wav")
  x=$(calc %.2f "$show / ($t1 - $t0)")
  row "2. capture PNG+WAV: show time / wall time" "${x}x" ">= 10x" \
    "$(met "$x >= 10") ($(calc '%.1f s show in %.1f s' "$show, $t1 - $t0"))"
  rm -rf "$work/frames"
  echo "capture to .mkv..." >&2
  t0=$(now); SDL_VIDEODRIVER=offscreen "$intro_bin" --video "$work/show.mkv" 2>/dev/null; t1=$(now)
  show=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/show.mkv")
  x=$(calc %.2f "$show / ($t1 - $t0)")
  row "2. capture .mkv: show time / wall time" "${x}x" ">= 10x" \
    "$(met "$x >= 10") ($(calc '%.1f s show in %.1f s' "$show, $t1 - $t0"))"
  rm -f "$work/show.mkv"
else
  row "2. capture PNG+WAV, .mkv" "n/a" ">= 10x" "not available"
fi

# 3. Start-up: exec to the first presented frame, against a bare SDL + GL program.
echo "start-up..." >&2
startup=$("$b/quenmar_process_bench" startup "$intro_bin" "$b/quenmar_bare_present" \
  "$b/libquenmar_first_frame_stamp.so" 15 || true)
if [ -n "$startup" ]; then
  read -r _ _ intro_ms _ bare_ms <<<"$startup"
  row "3. start-up to first frame / bare program" "$(calc %.3f "$intro_ms / $bare_ms")" "<= 1.2" \
    "$(met "$intro_ms / $bare_ms <= 1.2") (median of 15: $intro_ms ms vs $bare_ms ms)"
else
  row "3. start-up to first frame / bare program" "n/a" "<= 1.2" "failed: see above"
fi

# 4. Memory over a day of show time on the manual clock.
if [ -x "$b/quenmar_memory_bench" ]; then
  echo "memory over 24 h of show time..." >&2
  SDL_VIDEODRIVER=offscreen "$b/quenmar_memory_bench" 1000 >"$work/memory"
  SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=0 "$b/quenmar_memory_bench" 1000 >"$work/memory1"
  field() { awk -v w="$2" -v f="$3" '$2 == w { for (i = 3; i < NF; i += 2) if ($i == f) print $(i + 1) }' "$1"; }
  for run in memory memory1; do
    h1=$(field "$work/$run" 1min heap_bytes); hh=$(field "$work/$run" 1h heap_bytes); hd=$(field "$work/$run" 24h heap_bytes)
    r1=$(field "$work/$run" 1min rss_kb); rh=$(field "$work/$run" 1h rss_kb); rd=$(field "$work/$run" 24h rss_kb)
    peak=$(field "$work/$run" peak rss_kb)
    label="llvmpipe threads"; [ "$run" = memory1 ] && label="LP_NUM_THREADS=0"
    row "4. heap 24 h / 1 h ($label)" "$(calc %.4f "$hd / $hh")" "flat" \
      "$(calc '1 min %.2f MB, 1 h %.2f MB, 24 h %.2f MB; 24 h / 1 min %.3f' "$h1 / 1e6, $hh / 1e6, $hd / 1e6, $hd / $h1")"
    row "   RSS 24 h / 1 h ($label)" "$(calc %.4f "$rd / $rh")" "flat" \
      "$(calc '1 min %.1f MB, 1 h %.1f MB, 24 h %.1f MB; peak %.1f MB' "$r1 / 1024, $rh / 1024, $rd / 1024, $peak / 1024")"
  done
else
  row "4. memory" "n/a" "flat" "not available: the scenes are not in this tree"
fi

# 5. Size of the stripped program with every asset built in.
cp "$intro_bin" "$work/stripped" && strip "$work/stripped"
bytes=$(stat -c %s "$work/stripped")
row "5. stripped program / 256 KB" "$(calc %.3f "$bytes / 262144")" "<= 1" \
  "$(met "$bytes <= 262144") ($bytes bytes)"

# 6. CPU while inactive, against the same span while active.
echo "inactive window..." >&2
inactive_line=$("$b/quenmar_process_bench" inactive "$intro_bin" 5 || true)
if [ -n "$inactive_line" ]; then
  read -r _ _ secs _ active _ inactive <<<"$inactive_line"
  row "6. CPU inactive / active (5 s each, Xvfb)" "$(calc %.4f "$inactive / $active")" "0" \
    "$(calc '%.3f CPU s inactive, %.3f CPU s active in %.0f s' "$inactive, $active, $secs")"
else
  row "6. CPU inactive / active (5 s each, Xvfb)" "n/a" "0" "failed: see above"
fi

# 7. CPU while active and paced: the default fullscreen on a 1920x1080 screen
# (Xvfb: no vsync, so the program paces itself to 60 Hz), against the 640x480
# window paced the same way; the difference per frame is what the larger
# present step (scaling the picture to 1440x1080) costs.
echo "active, paced..." >&2
full_line=$("$b/quenmar_process_bench" active "$intro_bin" 5 || true)
window_line=$("$b/quenmar_process_bench" active "$intro_bin" 5 --windowed || true)
if [ -n "$full_line" ] && [ -n "$window_line" ]; then
  read -r _ _ secs _ full_cpu <<<"$full_line"
  read -r _ _ _ _ window_cpu <<<"$window_line"
  row "7. CPU s / s active, paced (1920x1080 full)" "$(calc %.3f "$full_cpu / $secs")" "<= 0.5" \
    "$(met "$full_cpu / $secs <= 0.5") ($(calc '%.3f CPU s in %.0f s; 640x480 window %.3f CPU s' "$full_cpu, $secs, $window_cpu"))"
  row "   present step at 1920x1080, per frame" "-" "-" \
    "$(calc '%.3f ms CPU over the 640x480 window, at 60 frames a second' "($full_cpu - $window_cpu) / $secs / 60 * 1000")"
else
  row "7. CPU s / s active, paced (1920x1080 full)" "n/a" "<= 0.5" "failed: see above"
fi

printf '%-46s %-9s %-9s %s\n' "Figure" "Ratio" "Goal" "Result"
printf '%s\n' "${rows[@]}"
