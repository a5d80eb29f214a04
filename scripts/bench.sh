#!/usr/bin/env bash
# Builds the intro and its benchmarks (Release) and prints one table of figures.
# Times on a shared machine vary from run to run, so every figure is a ratio of
# two things measured side by side in this run.
#   bash scripts/bench.sh            everything (a few minutes)
#   BENCH_SKIP_CAPTURE=1 bash ...    without the offline captures
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/common.sh
root=$PWD
build="$root/build-bench"
jobs=$(build_jobs 4)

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
median() { awk -F, -v n="\"$2/real_time_median\"" '$1 == n { print $3 }' "$work/$1"; }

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
  empty1=$(median frames1.csv empty)
  for scene in credits logo particles; do
    intro1=$(median frames1.csv "$scene/intro"); floor1=$(median frames1.csv "$scene/floor")
    calls=$(median frames1.csv "$scene/intro-calls"); floorCalls=$(median frames1.csv "$scene/floor-calls")
    introT=$(median frames.csv "$scene/intro"); floorT=$(median frames.csv "$scene/floor")
    same=$(awk -v s="$scene" '$1 == "floor" && $2 == s { print $3 }' "$work/check")
    row "1. $scene frame / floor" "$(calc %.3f "$intro1 / $floor1")" "<= 1.10" \
      "$(met "$intro1 / $floor1 <= 1.10") ($(calc '%.3f ms vs %.3f ms; floor pixels ' "$intro1, $floor1")${same:-?})"
    row "   $scene frame / empty frame" "$(calc %.2f "$intro1 / $empty1")" "-" "$(calc '%.3f ms empty' "$empty1")"
    row "   $scene drawing calls / floor's" "$(calc %.2f "$calls / $floorCalls")" "-" \
      "$(calc '%.3f ms vs %.3f ms, 1x1 scissor' "$calls, $floorCalls")"
    row "   $scene frame / floor, llvmpipe threads" "$(calc %.3f "$introT / $floorT")" "<= 1.10" \
      "$(met "$introT / $floorT <= 1.10") ($(calc '%.3f ms vs %.3f ms' "$introT, $floorT"))"
  done
else
  row "1. frame cost" "n/a" "<= 1.10" "not available: the scenes are not in this tree"
fi

# 2. Offline capture of the whole show at 60 fps, as a multiple of real time,
#    with the processor time (program and ffmpeg) and the load average beside
#    it: on a shared machine the wall time says as much about the others.
#    Beside each, the same with --jobs 1 (drawn in the capture's own process).
#    Then each output on 2, 4, 8 and all cores (taskset) over the first 40 s:
#    the first cores of those this script may run on (run it under taskset to
#    keep cores for others), so "2 cores" under `taskset -c 2-14` is 2,3.
usage=$("$intro_bin" --help 2>/dev/null || true)
allowed_cores=()
for range in $(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status | tr ',' ' '); do
  if [[ "$range" == *-* ]]; then
    for ((c = ${range%-*}; c <= ${range#*-}; c++)); do allowed_cores+=("$c"); done
  else
    allowed_cores+=("$range")
  fi
done
# Runs one capture; sets wall, cpu and load for it.
timed_capture() {
  local cores=$1; shift
  local times
  local pin=()
  if [ "$cores" != all ]; then
    local first=("${allowed_cores[@]:0:$cores}")
    pin=(taskset -c "$(IFS=,; echo "${first[*]}")")
  fi
  load=$(cut -d' ' -f1 /proc/loadavg)
  times=$( { TIMEFORMAT='%R %U %S'; time SDL_VIDEODRIVER=offscreen "${pin[@]}" "$intro_bin" "$@" 2>/dev/null; } 2>&1 )
  read -r wall user sys <<<"$times"
  cpu=$(calc %.1f "$user + $sys")
}
capture_output() {  # output kind, cores, extra args; leaves the show length in $show
  local kind=$1 cores=$2; shift 2
  rm -rf "$work/frames" "$work/show.mkv" "$work/show.mp4"
  case "$kind" in
    png) mkdir "$work/frames"; timed_capture "$cores" --capture "$work/frames" "$@"
         show=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/frames/audio.wav") ;;
    mkv|mp4) timed_capture "$cores" --video "$work/show.$kind" "$@"
         show=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/show.$kind") ;;
  esac
  rm -rf "$work/frames" "$work/show.mkv" "$work/show.mp4"
}
if [ -z "${BENCH_SKIP_CAPTURE:-}" ] && [[ "$usage" == *--capture* ]]; then
  declare -A label=([png]="PNG+WAV" [mkv]=".mkv" [mp4]=".mp4")
  for kind in png mkv mp4; do
    echo "capture to ${label[$kind]}..." >&2
    capture_output "$kind" all
    x=$(calc %.2f "$show / $wall")
    row "2. capture ${label[$kind]}: show time / wall time" "${x}x" ">= 10x" \
      "$(met "$x >= 10") ($(calc '%.1f s show in %.1f s' "$show, $wall"), $cpu CPU s, load $load)"
    # The same without drawing processes: what the workers buy on this machine.
    echo "capture to ${label[$kind]}, --jobs 1..." >&2
    capture_output "$kind" all --jobs 1
    x=$(calc %.2f "$show / $wall")
    row "   ${label[$kind]}, --jobs 1: show time / wall time" "${x}x" "-" \
      "- ($(calc '%.1f s show in %.1f s' "$show, $wall"), $cpu CPU s, load $load)"
  done
  cores_list=(2 4 8)
  for kind in png mkv mp4; do
    for cores in "${cores_list[@]}" all; do
      [ "$cores" != all ] && [ "$cores" -gt "${#allowed_cores[@]}" ] && continue
      echo "capture to ${label[$kind]} on $cores cores..." >&2
      capture_output "$kind" "$cores" --seconds 40
      x=$(calc %.2f "$show / $wall")
      goal="-"; state="-"
      if [ "$kind" = png ] && [ "$cores" = 2 ]; then goal=">= 2.5x"; state=$(met "$x >= 2.5"); fi
      shown=$cores
      [ "$cores" = all ] && shown="all (${#allowed_cores[@]})"
      row "   ${label[$kind]}, 40 s, $shown cores" "${x}x" "$goal" \
        "$state ($(calc '%.1f s' "$wall"), $cpu CPU s, load $load)"
    done
  done
  # The memory of a capture and everything it starts (drawing workers, ffmpeg):
  # the peak of their proportional set sizes summed (shared pages counted once),
  # sampled every 0.2 s over 40 s of PNG+WAV and .mp4 on all cores.
  echo "capture memory..." >&2
  rm -rf "$work/frames" "$work/show.mp4"
  mkdir "$work/frames"
  SDL_VIDEODRIVER=offscreen "$intro_bin" --capture "$work/frames" --video "$work/show.mp4" --seconds 40 \
    </dev/null >/dev/null 2>&1 &
  root=$!
  peak=0; peak_procs=0
  while kill -0 "$root" 2>/dev/null; do
    pids=$(ps -eo pid=,ppid= | awk -v root="$root" '{ parent[$1] = $2 }
      END { for (p in parent) { q = p; while (q != "" && q != 0 && q != root) q = parent[q]; if (q == root) print p } }')
    sum=0; procs=0
    for pid in $root $pids; do
      kb=$(awk '/^Pss:/ { print $2 }' "/proc/$pid/smaps_rollup" 2>/dev/null || true)
      [ -n "$kb" ] && { sum=$((sum + kb)); procs=$((procs + 1)); }
    done
    [ "$sum" -gt "$peak" ] && { peak=$sum; peak_procs=$procs; }
    sleep 0.2
  done
  wait "$root" || true
  rm -rf "$work/frames" "$work/show.mp4"
  row "2. capture memory, PNG+.mp4, all processes" "$(calc %.0f "$peak / 1024") MB" "-" \
    "- (peak of the summed PSS of $peak_procs processes: the capture, its workers, ffmpeg)"
else
  row "2. capture PNG+WAV, .mkv, .mp4" "n/a" ">= 10x" "not available"
fi

# 3. Start-up: exec to the first presented frame, against a bare SDL + GL program.
echo "start-up..." >&2
startup_load=$(cut -d' ' -f1 /proc/loadavg)
startup=$("$b/quenmar_process_bench" startup "$intro_bin" "$b/quenmar_bare_present" \
  "$b/libquenmar_first_frame_stamp.so" 15 || true)
if [ -n "$startup" ]; then
  read -r _ _ intro_ms _ bare_ms <<<"$startup"
  row "3. start-up to first frame / bare program" "$(calc %.3f "$intro_ms / $bare_ms")" "<= 1.15" \
    "$(met "$intro_ms / $bare_ms <= 1.15") (median of 15: $intro_ms ms vs $bare_ms ms, load $startup_load)"
else
  row "3. start-up to first frame / bare program" "n/a" "<= 1.15" "failed: see above"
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

# 7. CPU while active and paced: the default fullscreen on a 1920x1080 and on a
# 2560x1440 screen, and the 640x480 window, with llvmpipe as it comes (Xvfb:
# its GL refuses the swap interval, so the program paces itself to 60 Hz; a
# picture the same as the one on screen is not presented again). The
# difference per pass between fullscreen and window is what the larger present
# step costs.
echo "active, paced..." >&2
full_line=$("$b/quenmar_process_bench" active "$intro_bin" 5 || true)
large_line=$("$b/quenmar_process_bench" active "$intro_bin" 5 --screen 2560x1440 || true)
window_line=$("$b/quenmar_process_bench" active "$intro_bin" 5 --windowed || true)
if [ -n "$full_line" ] && [ -n "$window_line" ] && [ -n "$large_line" ]; then
  read -r _ _ secs _ full_cpu <<<"$full_line"
  read -r _ _ _ _ large_cpu <<<"$large_line"
  read -r _ _ _ _ window_cpu <<<"$window_line"
  row "7. CPU s / s active, paced (1920x1080 full)" "$(calc %.3f "$full_cpu / $secs")" "<= 0.5" \
    "$(met "$full_cpu / $secs <= 0.5") ($(calc '%.3f CPU s in %.0f s' "$full_cpu, $secs"))"
  row "   CPU s / s active, paced (2560x1440 full)" "$(calc %.3f "$large_cpu / $secs")" "<= 0.8" \
    "$(met "$large_cpu / $secs <= 0.8") ($(calc '%.3f CPU s in %.0f s' "$large_cpu, $secs"))"
  row "   CPU s / s active, paced (640x480 window)" "$(calc %.3f "$window_cpu / $secs")" "<= 0.25" \
    "$(met "$window_cpu / $secs <= 0.25") ($(calc '%.3f CPU s in %.0f s' "$window_cpu, $secs"))"
  row "   present step at 1920x1080, per pass" "-" "-" \
    "$(calc '%.3f ms CPU over the 640x480 window, at 60 passes a second' "($full_cpu - $window_cpu) / $secs / 60 * 1000")"
else
  row "7. CPU s / s active, paced (1920x1080 full)" "n/a" "<= 0.5" "failed: see above"
fi

# 7b. The present step alone on the headless context: the picture scaled into
# a 1920x1080 frame by each scaling, against the floor of one 640x480 texture
# drawn as one linear 1440x1080 quad, on one rasteriser thread and with
# llvmpipe's threads; and the comparison with the picture on screen each pass makes.
if [ -x "$b/quenmar_present_bench" ]; then
  echo "present step..." >&2
  presents() {
    SDL_VIDEODRIVER=offscreen "$b/quenmar_present_bench" --benchmark_format=csv --benchmark_min_time=0.3s \
      --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true \
      --benchmark_report_aggregates_only=true "$@" 2>/dev/null
  }
  LP_NUM_THREADS=0 presents >"$work/present1.csv"
  presents >"$work/present.csv"
  for mode in sharp smooth integer; do
    m1=$(median present1.csv "present/$mode"); f1=$(median present1.csv present/floor)
    mt=$(median present.csv "present/$mode"); ft=$(median present.csv present/floor)
    goal="-"; state="-"
    if [ "$mode" = sharp ]; then goal="<= 1.20"; state=$(met "$m1 / $f1 <= 1.20"); fi
    row "7b. present, $mode / one linear quad" "$(calc %.3f "$m1 / $f1")" "$goal" \
      "$state ($(calc '%.2f ms vs %.2f ms one thread; with threads %.3f' "$m1 / 1e6, $f1 / 1e6, $mt / $ft"))"
  done
  row "   picture comparison per pass" "-" "-" \
    "$(calc '%.3f ms, one thread' "$(median present1.csv present/comparison) / 1e6")"
fi

# 8. The web page as a server sends it: every file of build-web/'s page,
# gzip-compressed, against 1 MB. Built by scripts/build-web.sh, not here.
page=(index.html logo.jpg quenmar-web.js quenmar-web.wasm)
if [ -f build-web/quenmar-web.wasm ]; then
  gz=0
  for f in "${page[@]}"; do gz=$((gz + $(gzip -9c "build-web/$f" | wc -c))); done
  row "8. web page, gzip / 1 MB" "$(calc %.3f "$gz / 1048576")" "<= 1" \
    "$(met "$gz <= 1048576") ($gz bytes: html, logo, js, wasm)"
else
  row "8. web page, gzip / 1 MB" "n/a" "<= 1" "not built: bash scripts/build-web.sh"
fi

# 9. The Windows program as it ships: build-windows/'s stripped, static .exe
# against 4 MB. Built by scripts/build-windows.sh, not here.
exe=build-windows/quenmar-intro.exe
if [ -f "$exe" ]; then
  exe_bytes=$(stat -c %s "$exe")
  row "9. Windows .exe / 4 MB" "$(calc %.3f "$exe_bytes / 4000000")" "<= 1" \
    "$(met "$exe_bytes <= 4000000") ($exe_bytes bytes, libopenmpt's XM loader only)"
else
  row "9. Windows .exe / 4 MB" "n/a" "<= 1" "not built: bash scripts/build-windows.sh"
fi

printf '%-46s %-9s %-9s %s\n' "Figure" "Ratio" "Goal" "Result"
printf '%s\n' "${rows[@]}"
