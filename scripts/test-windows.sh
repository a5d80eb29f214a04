#!/usr/bin/env bash
# Builds the Windows programs (scripts/build-windows.sh --tests) and runs them
# under wine, in an Xvfb server and a fresh wine prefix of this script's own:
#   - the unit suite as a Windows program, less what
#     tests/windows/left-out-under-wine.txt leaves out (and says why);
#   - the cross-built ffmpeg.exe with the capture's own encoder arguments;
#   - quenmar-intro.exe --help, a bad option (64) and the windowed show with a
#     screenshot (logo and first credits page), ended by Esc with 0;
#   - the windowed show, a capture and the start-up error box ended by Ctrl-C
#     in the console they were started from;
#   - a 500-frame capture (nine segments, drawn by workers) compared with the Linux build's (QUENMAR_LINUX_EXE,
#     default build/quenmar-intro, else a build of its own), and --video into
#     .mkv through the cross-built ffmpeg.exe;
#   - a capture killed with SIGKILL, whose workers and ffmpeg.exe children end with it.
# QUENMAR_SKIP_BUILD=1 uses build-windows/ as it is; QUENMAR_GTEST_FILTER
# narrows the unit suite (a GoogleTest positive pattern, default '*'). QUENMAR_KEEP=DIR keeps the
# screenshot and the logs in DIR.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
. scripts/lib/common.sh
if [ "${QUENMAR_SKIP_BUILD:-0}" != 1 ]; then bash scripts/build-windows.sh --tests; fi
# The X server, wine, the screenshot, the host's ffmpeg to compare with, ps,
# the import lister, Python for the checks and the Linux build to compare with.
apt_install "${build_packages[@]}" wine64 wine xvfb xauth x11-apps x11-utils xdotool imagemagick ffmpeg \
  procps binutils-mingw-w64-x86-64 python3
build_dir="$root/build-windows"

work="$(mktemp -d /tmp/quenmar-wine.XXXXXX)"
xvfb_pid=""
cleanup() {
  # Only this prefix's wine server and this script's X server.
  WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  if [ -n "${QUENMAR_KEEP:-}" ]; then mkdir -p "$QUENMAR_KEEP" && cp -r "$work/out/." "$QUENMAR_KEEP/" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home" "$work/out"

# An X server of our own; -displayfd picks a free display number.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/out/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "test-windows: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"

# A fresh prefix with no Mono or Gecko prompt; sound through a null ALSA device,
# so that SDL's default Windows audio driver opens on a machine without a sound card.
export HOME="$work/home" WINEPREFIX="$work/prefix" WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
export LIBGL_ALWAYS_SOFTWARE=1
echo 'pcm.!default { type null }' >"$HOME/.asoundrc"
start=$SECONDS
wineboot -i >"$work/out/wineboot.log" 2>&1
wineserver -w
echo "test-windows: wine prefix ready in $((SECONDS - start)) s"

failures=0
passes=0
check() {  # check NAME EXPECTED-STATUS COMMAND...
  local name="$1" expected="$2" status=0
  shift 2
  "$@" >"$work/out/$name.log" 2>&1 || status=$?
  if [ "$status" = "$expected" ]; then
    echo "test-windows: ok    $name"
    passes=$((passes + 1))
  else
    echo "test-windows: FAIL  $name (status $status, expected $expected)"
    tail -n 30 "$work/out/$name.log"
    failures=$((failures + 1))
  fi
}

# --- every program imports only DLLs that come with Windows ---------------------------
system_dlls=" kernel32 user32 gdi32 advapi32 shell32 ole32 oleaut32 imm32 setupapi version winmm opengl32 glu32 msvcrt bcrypt ntdll "
imports_are_system_dlls() {
  local dll bad=0
  for dll in $(x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: \(.*\)\.dll$/\1/Ip' | tr 'A-Z' 'a-z'); do
    case "$system_dlls" in *" $dll "*) ;; *) echo "$1 imports $dll.dll"; bad=1 ;; esac
  done
  return "$bad"
}
for program in "$build_dir"/quenmar-intro.exe "$build_dir"/tests/windows/quenmar_tests.exe \
  "$build_dir"/tests/windows/console_stop_check.exe "$build_dir"/test-tools/ffmpeg.exe; do
  if [ -e "$program" ]; then check "imports-$(basename "$program" .exe)" 0 imports_are_system_dlls "$program"; fi
done

# --- the unit suite ---------------------------------------------------------------
left_out="$(sed -n 's/^test \([^ |]*\).*/\1/p' tests/windows/left-out-under-wine.txt | paste -sd:)"
start=$SECONDS
check unit-suite 0 wine "$build_dir/tests/windows/quenmar_tests.exe" --gtest_filter="${QUENMAR_GTEST_FILTER:-*}${left_out:+-$left_out}" \
  --gtest_brief=1
grep -E '^\[  (PASSED|FAILED)|tests? (ran|from)' "$work/out/unit-suite.log" | tail -n 3 || true
echo "test-windows: unit suite under wine in $((SECONDS - start)) s"

# --- ffmpeg.exe with the capture's arguments ------------------------------------------
# Three 640x480 bgr0 frames through a pipe and a WAV by file name, as the capture
# sends them; the host's ffmpeg decodes the result, which must hold the same frames.
python3 - "$work/frames.raw" "$work/audio.wav" <<'PY'
import struct, sys, wave
frames = bytearray()
for k in range(3):
    for y in range(480):
        for x in range(640):
            frames += bytes(((x + k * 7) & 255, (y + k) & 255, (x ^ y) & 255, 0))
open(sys.argv[1], "wb").write(frames)
with wave.open(sys.argv[2], "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(44100)
    w.writeframes(b"".join(struct.pack("<hh", (i * 37) % 20000 - 10000, (i * 11) % 20000 - 10000)
                           for i in range(3 * 44100 // 5)))
PY
ffmpeg_run() {
  cd "$work" && wine "$build_dir/test-tools/ffmpeg.exe" -hide_banner -nostats -loglevel error -y \
    -f rawvideo -pix_fmt bgr0 -video_size 640x480 -framerate 5 -i pipe:0 -i file:audio.wav \
    -map 0:v:0 -map 1:a:0 -c:v ffv1 -level 3 -g 1 -slices 24 -slicecrc 1 -pix_fmt bgr0 \
    -c:a flac -f matroska -shortest file:out.mkv <frames.raw
}
ffmpeg_same_frames() {
  ffmpeg_run &&
  [ "$(ffmpeg -v error -i "$work/out.mkv" -map 0:v -f rawvideo -pix_fmt bgr0 - | sha256sum)" = \
    "$(sha256sum <"$work/frames.raw")" ] &&
  [ "$(ffmpeg -v error -i "$work/out.mkv" -map 0:a -f s16le - | sha256sum)" = \
    "$(ffmpeg -v error -i "$work/audio.wav" -f s16le - | sha256sum)" ]
}
check ffmpeg-exe-ffv1-flac-matroska 0 ffmpeg_same_frames

# --- the program ----------------------------------------------------------------------
exe="$build_dir/quenmar-intro.exe"
if [ -e "$exe" ]; then
  # The usage text and the error line must arrive, not only the exit codes.
  # grep reads to the end (no -q), so that tee never writes into a closed pipe (141).
  help_prints_usage() { wine "$exe" --help | tee /dev/stderr | grep '^Usage: quenmar-intro' >/dev/null; }
  bad_option_says_why() {
    local status=0
    wine "$exe" --no-such-option 2>"$work/bad-option.err" || status=$?
    cat "$work/bad-option.err"
    grep -q "unknown option '--no-such-option'" "$work/bad-option.err" && return "$status"
    return 1
  }
  check help 0 help_prints_usage
  check bad-option 64 bad_option_says_why
  # The windowed show: a screenshot after the logo and the first credits page
  # are up, then Esc, which ends the program with 0.
  wine "$exe" --windowed >"$work/out/windowed.log" 2>&1 &
  show_pid=$!
  window=""
  for _ in $(seq 1 300); do
    window="$(xdotool search --name "Quenmar#1 intro" 2>/dev/null | head -n1)" && [ -n "$window" ] && break
    sleep 0.1
  done
  sleep "${QUENMAR_SHOT_AFTER:-7}"  # the first page's flash at its brightest
  import -window root "$work/out/windowed.png" || true
  # No window manager: focus the window directly, then press Esc.
  if [ -n "$window" ]; then xdotool windowfocus --sync "$window" key Escape || true; fi
  status=0; wait "$show_pid" || status=$?
  if [ "$status" = 0 ]; then echo "test-windows: ok    windowed (screenshot $work/out/windowed.png)"; passes=$((passes + 1))
  else echo "test-windows: FAIL  windowed (status $status)"; failures=$((failures + 1)); fi

  # --- Ctrl-C in the console the show was started from -----------------------------
  # console_stop_check.exe runs in a wine console of its own, starts the show in
  # it, finds its window by class and title, and sends the event to the whole
  # console, with the show active and with another window in front: the show
  # must close as by its close box (exit 0, the window gone). Wine cannot send
  # Ctrl-Break (GenerateConsoleCtrlEvent fails), which the check reports as 77.
  console_stop() {  # console_stop c|break active|inactive, or c|break capture WINDOWS-DIR
    local status=0 log="$work/out/console-$1-$2.txt"
    timeout 120 wineconsole "$build_dir/tests/windows/console_stop_check.exe" "$(winepath -w "$exe")" \
      "$(winepath -w "$log")" "$@" </dev/null || status=$?
    cat "$log" 2>/dev/null || true
    return "$status"
  }
  check console-ctrl-c-active 0 console_stop c active
  check console-ctrl-c-inactive 0 console_stop c inactive
  # A capture stopped by Ctrl-C: 130, every frame it wrote whole, and a WAV as
  # long as those frames (8820 samples per frame at 5 fps).
  capture_stopped_by_ctrl_c() {
    console_stop c capture "$(winepath -w "$work/stopped-capture")" || return 1
    python3 - "$work/stopped-capture" <<'PYSTOP'
import os, subprocess, sys, wave
folder = sys.argv[1]
frames = sorted(n for n in os.listdir(folder) if n.startswith("frame-") and n.endswith(".png"))
with wave.open(os.path.join(folder, "audio.wav")) as w:
    samples = w.getnframes()
print(f"stopped after {len(frames)} frames, WAV {samples} samples, files: {sorted(os.listdir(folder))[-3:]}")
if len(frames) < 10 or samples != len(frames) * 8820:
    sys.exit("the WAV does not match the frames")
subprocess.run(["ffmpeg", "-v", "error", "-i", os.path.join(folder, "frame-%06d.png"), "-f", "null", "-"], check=True)
PYSTOP
  }
  check console-ctrl-c-capture 0 capture_stopped_by_ctrl_c
  # The start-up error box (--display 9 does not exist) taken down by Ctrl-C:
  # the program ends as after its OK button, with 1.
  check console-ctrl-c-error-box 0 console_stop c box
  status=0; console_stop break active >"$work/out/console-ctrl-break.log" 2>&1 || status=$?
  case "$status" in
    0) echo "test-windows: ok    console-ctrl-break"; passes=$((passes + 1)) ;;
    77) echo "test-windows: skip  console-ctrl-break (wine cannot send Ctrl-Break)" ;;
    *) echo "test-windows: FAIL  console-ctrl-break (status $status)"; cat "$work/out/console-ctrl-break.log"
       failures=$((failures + 1)) ;;
  esac

  # --- a capture against the Linux build's --------------------------------------------
  # The same capture (200 frames, up to the particle scene) from both builds.
  # Both draw with Mesa, but the C libraries' sin/cos/pow differ in the last
  # bits, so a pixel may differ a little: at most QUENMAR_MAX_PIXEL_DIFF per
  # channel (default 8; measured 2026-12: see docs/windows.md). The sound is mixed
  # by the same libopenmpt in integer and float steps of its own: each sample
  # equal or 1 apart.
  linux_exe="${QUENMAR_LINUX_EXE:-$root/build/quenmar-intro}"
  if [ ! -x "$linux_exe" ]; then
    cmake -S "$root" -B "$root/build-linux-reference" -DQUENMAR_BUILD_TESTS=OFF -DQUENMAR_BUILD_BENCHMARKS=OFF >/dev/null
    cmake --build "$root/build-linux-reference" -j"$(build_jobs 8)" --target quenmar-intro >/dev/null
    linux_exe="$root/build-linux-reference/quenmar-intro"
  fi
  # Nine segments (eight of 60 frames and one of 20): drawn by workers where there are cores for them.
  capture_args=(--fps 5 --seconds 100)
  start=$SECONDS
  check capture-windows 0 wine "$exe" --capture "$work/win-capture" "${capture_args[@]}"
  echo "test-windows: capture under wine in $((SECONDS - start)) s"
  check capture-linux 0 env -u DISPLAY -u WAYLAND_DISPLAY "$linux_exe" --capture "$work/linux-capture" "${capture_args[@]}"
  same_capture() {
    python3 - "$work/win-capture" "$work/linux-capture" "${QUENMAR_MAX_PIXEL_DIFF:-8}" <<'PYCHECK'
import os, subprocess, sys, wave
win, lin, allowed = sys.argv[1], sys.argv[2], int(sys.argv[3])
def frames(folder):
    names = sorted(n for n in os.listdir(folder) if n.startswith("frame-") and n.endswith(".png"))
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", os.path.join(folder, "frame-%06d.png"),
                          "-f", "rawvideo", "-pix_fmt", "rgb24", "-"], check=True, capture_output=True).stdout
    return names, raw
wn, wr = frames(win); ln, lr = frames(lin)
if wn != ln or len(wr) != len(lr) or not wn:
    sys.exit(f"frames differ in number: {len(wn)} under wine, {len(ln)} on Linux")
size = len(wr) // len(wn)
worst = 0; worst_frame = ""; differing = 0; total = 0
for k, name in enumerate(wn):
    a = wr[k * size:(k + 1) * size]; b = lr[k * size:(k + 1) * size]
    if a == b: continue
    d = max(abs(x - y) for x, y in zip(a, b))
    px = sum(1 for i in range(0, size, 3) if a[i:i + 3] != b[i:i + 3])
    differing += 1; total += px
    if d > worst: worst, worst_frame = d, name
print(f"frames: {len(wn)}, {differing} not identical, {total} pixels differ in all, "
      f"largest channel difference {worst} ({worst_frame or '-'})")
def samples(path):
    with wave.open(path) as w:
        return w.getparams()[:3], w.readframes(w.getnframes())
(wp, wd), (lp, ld) = samples(os.path.join(win, "audio.wav")), samples(os.path.join(lin, "audio.wav"))
if wp != lp or len(wd) != len(ld):
    sys.exit(f"WAVs differ in format or length: {wp} {len(wd)} / {lp} {len(ld)}")
import array
wa = array.array("h", wd); la = array.array("h", ld)
apart = max((abs(x - y) for x, y in zip(wa, la)), default=0)
print(f"WAV: {len(wa)} samples, largest difference {apart}")
if worst > allowed: sys.exit(f"a pixel differs by {worst} > {allowed}")
if apart > 1: sys.exit(f"a sample differs by {apart}")
PYCHECK
  }
  check capture-same-as-linux 0 same_capture
  cat "$work/out/capture-same-as-linux.log"

  # --- --video through the cross-built ffmpeg.exe, found on wine's PATH ----------------
  # Lossless FFV1: its frames are the PNG capture's first frames, exactly.
  video_matches_capture() {
    WINEPATH="Z:${build_dir//\//\\}\\test-tools" wine "$exe" --video "$work/video.mkv" --fps 5 --seconds 4 &&
    [ "$(ffmpeg -v error -i "$work/video.mkv" -map 0:v -f rawvideo -pix_fmt rgb24 - | sha256sum)" = \
      "$(ffmpeg -v error -i "$work/win-capture/frame-%06d.png" -frames:v 20 -f rawvideo -pix_fmt rgb24 - | sha256sum)" ] &&
    [ "$(ffprobe -v error -select_streams a -show_entries stream=codec_name -of csv=p=0 "$work/video.mkv")" = flac ]
  }
  check video-mkv-through-ffmpeg-exe 0 video_matches_capture

  # --- a killed capture: nothing it started goes on --------------------------------------
  # The capture's own process is killed with SIGKILL once its sound encoder
  # runs (which reads a file of its own and would otherwise go on to its end);
  # the job every child is in ends them all with it, within 2 s (polled for 3).
  killed_capture_leaves_no_child() {
    local windows_build capture children=() p state left t0
    windows_build="$(winepath -w "$build_dir")"
    ours() { ps -eo pid=,args= | grep -F -e "$windows_build" | grep -v grep || true; }
    WINEPATH="Z:${build_dir//\//\\}\\test-tools" wine "$exe" --video "$work/killed.mkv" --fps 1 --seconds 3600 \
      --jobs 2 >"$work/out/killed-capture.err" 2>&1 &
    capture=$!
    for _ in $(seq 1 1200); do ours | grep ffmpeg.exe | grep -q -e '-f flac' && break; sleep 0.1; done
    ours
    mapfile -t children < <(ours | awk '{print $1}')
    ours | grep ffmpeg.exe | grep -q -e '-f flac' || { echo "no sound encoder came"; kill -9 "$capture"; return 1; }
    kill -9 "$capture"
    t0=$(date +%s%N)
    for _ in $(seq 1 300); do
      left=0
      for p in "${children[@]}"; do
        state="$(awk '{print $3}' "/proc/$p/stat" 2>/dev/null || true)"
        if [ -n "$state" ] && [ "$state" != Z ]; then left=$((left + 1)); fi
      done
      [ "$left" = 0 ] && break
      [ $(( $(date +%s%N) - t0 )) -gt 3000000000 ] && break
      sleep 0.01
    done
    echo "${#children[@]} children, $left still running $(( ($(date +%s%N) - t0) / 1000000 )) ms after the kill"
    wait "$capture" 2>/dev/null || true
    if [ "$left" != 0 ]; then kill -9 "${children[@]}" 2>/dev/null || true; return 1; fi
  }
  check killed-capture-leaves-no-child 0 killed_capture_leaves_no_child
  cat "$work/out/killed-capture-leaves-no-child.log" | tail -n 1
fi

echo "test-windows: $passes passed, $failures failed"
[ "$failures" = 0 ]
