#!/usr/bin/env bash
# Six frames of the show and a spectrum of its music, to look at after a change
# to the built-in pictures or the module:
#     bash scripts/art-preview.sh [DIR]        (default build/art-preview)
# The show is captured once at 60 fps, losslessly, for 160 s (the credits, the
# flash and one trip round the seven shapes); the six frames are the ones
# scripts/lib/preview_frames.sh names (1-credits-page1.png … 6-word-mark.png).
#   spectrum.png         one pass of the module (139 s), 0 to 22 kHz
# It also prints, for each shape's hold (every sixth frame), the share of its
# bright pixels that are pure white and its lone sprites' centre luma
# (tools/pictures/measure_shapes), and the module's loudness, stems, repeat
# and phrasing figures (tools/music/measure_mix.py).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/common.sh
. scripts/lib/preview_frames.sh
# ffmpeg captures and cuts the frames, Python picks them and measures the mix.
bash scripts/install-deps.sh --capture
apt_install python3
out="${1:-build/art-preview}"
mkdir -p "$out"

cmake -S . -B build -DQUENMAR_BUILD_TESTS=OFF -DQUENMAR_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build -j"$(build_jobs)" --target quenmar-intro render_music find_repeats measure_shapes >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
capture_preview_show ./build/quenmar-intro "$work/show.mkv"

frames=$(pick_preview_frames "$work/show.mkv" "$out" "")
echo "art-preview: frames $frames" >&2

# Each shape is reached 19 s after the one before (a 9 s morph, a 10 s hold),
# the sphere at 35.5 s; the cloud comes round last.
shapes=(sphere "double cylinder" circle "flat grid" box word-mark cloud)
for i in "${!shapes[@]}"; do
  from=$(python3 -c "print(35.5 + 19 * $i)")
  # A hold starts on a frame that is a multiple of six, so counting from it
  # picks the same frames as counting from the show's start.
  figures=$(ffmpeg -nostdin -v error -ss "$from" -t 10 -i "$work/show.mkv" \
    -vf "select=not(mod(n\,6))" -fps_mode passthrough -f rawvideo -pix_fmt rgb24 - |
    ./build/tools/pictures/measure_shapes | paste -sd ';' | sed 's/;/; /')
  echo "art-preview: ${shapes[$i]} (hold from $from s): $figures"
done

./build/tools/music/render_music resources/music.xm "$work/music.wav" 140 >/dev/null
ffmpeg -nostdin -v error -y -i "$work/music.wav" \
  -lavfi "showspectrumpic=s=1280x512:mode=combined:scale=log:legend=1" "$out/spectrum.png"

python3 tools/music/measure_mix.py build/tools/music/render_music resources/music.xm "$work/mix"
echo "art-preview: frames and spectrum in $out" >&2
