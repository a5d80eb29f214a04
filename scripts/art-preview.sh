#!/usr/bin/env bash
# Six frames of the show and a spectrum of its music, to look at after a change
# to the built-in pictures or the module:
#     bash scripts/art-preview.sh [DIR]        (default build/art-preview)
# The show is captured once at 60 fps, losslessly, for 160 s (the credits, the
# flash and one trip round the seven shapes); frame k shows the show at
# floor(k x 1000 / 60) ms.
#   1-credits-page1.png  frame 141: the first page at its flash's peak (2350 ms)
#   2-credits-page5.png  frame 1269: the last page at its peak (21150 ms)
#   3-flash-peak.png     frame 1591: the transition flash at its brightest,
#                        where the background and the swarm appear (26516 ms)
#   4-sphere.png         frame 2130: the sphere just reached (35500 ms)
#   5-flat-grid.png      the grid, on the frame of its hold (92.5 to 102.5 s)
#                        where it faces the viewer most
#   6-word-mark.png      the word-mark likewise (130.5 to 140.5 s)
#   spectrum.png         one pass of the module (139 s), 0 to 22 kHz
# It also prints, for each shape's hold (every sixth frame), the share of its
# bright pixels that are pure white and its lone sprites' centre luma
# (tools/pictures/measure_shapes), and the module's loudness, stems, repeat
# and phrasing figures (tools/music/measure_mix.py).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/common.sh
# ffmpeg captures and cuts the frames, Python picks them and measures the mix.
bash scripts/install-deps.sh --capture
apt_install python3
out="${1:-build/art-preview}"
mkdir -p "$out"

cmake -S . -B build -DQUENMAR_BUILD_TESTS=OFF -DQUENMAR_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build -j"$(build_jobs)" --target quenmar-intro render_music find_repeats measure_shapes >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
./build/quenmar-intro --video "$work/show.mkv" --seconds 160 2>/dev/null

# The widest spread of bright sprites in a hold: every sixth frame, small and grey.
widest() {  # first frame, last frame
  ffmpeg -nostdin -v error -i "$work/show.mkv" \
    -vf "select=between(n\,$1\,$2)*not(mod(n\,6)),scale=160:120,format=gray" \
    -fps_mode passthrough -f rawvideo - |
    python3 -c '
import sys
first, data = int(sys.argv[1]), sys.stdin.buffer.read()
size = 160 * 120
# Bright pixels left of the scene logo, in the letterboxed view (rows 18 to 102).
counts = [sum(1 for y in range(18, 102) for v in data[k + y * 160:k + y * 160 + 95] if v > 150)
          for k in range(0, len(data) - size + 1, size)]
print(first + 6 * counts.index(max(counts)))' "$1"
}
grid=$(widest 5550 6150)
word=$(widest 7830 8430)

frames=(141 1269 1591 2130 "$grid" "$word")
names=(1-credits-page1 2-credits-page5 3-flash-peak 4-sphere 5-flat-grid 6-word-mark)
select=$(printf '+eq(n\\,%s)' "${frames[@]}")
ffmpeg -nostdin -v error -i "$work/show.mkv" -vf "select=${select#+}" -fps_mode passthrough "$work/pick-%d.png"
for i in "${!names[@]}"; do mv "$work/pick-$((i + 1)).png" "$out/${names[$i]}.png"; done
echo "art-preview: frames ${frames[*]}" >&2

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
