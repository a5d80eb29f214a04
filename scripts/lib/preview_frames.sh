# shellcheck shell=bash
# The six frames that show the intro at a glance, picked from a lossless
# capture of the credits, the flash and one trip round the shapes (frame k
# shows the show at floor(k x 1000 / 60) ms). Sourced by art-preview.sh and
# release.sh; needs ffmpeg and python3.
#   1-credits-page1  frame 141: the first page at its flash's peak (2350 ms)
#   2-credits-page5  frame 1269: the last page at its peak (21150 ms)
#   3-flash-peak     frame 1591: the transition flash at its brightest,
#                    where the background and the swarm appear (26516 ms)
#   4-sphere         frame 2130: the sphere just reached (35500 ms)
#   5-flat-grid      the grid, on the frame of its hold (92.5 to 102.5 s)
#                    where it faces the viewer most
#   6-word-mark      the word-mark likewise (130.5 to 140.5 s)
preview_names=(1-credits-page1 2-credits-page5 3-flash-peak 4-sphere 5-flat-grid 6-word-mark)

# The show at 640x480, 60 fps, losslessly, for 160 s.
capture_preview_show() {  # PROGRAM MKV
  "$1" --video "$2" --seconds 160 2>/dev/null
}

# The widest spread of bright sprites in a hold: every sixth frame, small and
# grey. Each FFV1 frame stands alone, so the decoder seeks straight to the
# hold's first frame (a multiple of six) instead of decoding all before it.
widest_frame() {  # MKV first-frame last-frame
  ffmpeg -nostdin -v error -ss "$(frame_time "$2")" -t "$(( ($3 - $2) / 60 + 1 ))" -i "$1" \
    -vf "select=not(mod(n\,6)),scale=160:120,format=gray" \
    -fps_mode passthrough -f rawvideo - |
    python3 -c '
import sys
first, last, data = int(sys.argv[1]), int(sys.argv[2]), sys.stdin.buffer.read()
size = 160 * 120
# Bright pixels left of the scene logo, in the letterboxed view (rows 18 to 102).
counts = [sum(1 for y in range(18, 102) for v in data[k + y * 160:k + y * 160 + 95] if v > 150)
          for k in range(0, len(data) - size + 1, size)][:(last - first) // 6 + 1]
print(first + 6 * counts.index(max(counts)))' "$2" "$3"
}

# A time that the seek lands on frame K with: half a frame early, since the
# container keeps each frame's time rounded to the millisecond.
frame_time() {  # K
  python3 -c "print(f'{($1 - 0.5) / 60:.6f}')"
}

# Writes OUT/PREFIXN-NAME.png for the six and prints their frame numbers.
pick_preview_frames() {  # MKV OUT PREFIX
  local mkv=$1 out=$2 prefix=$3 grid word frames i
  grid=$(widest_frame "$mkv" 5550 6150)
  word=$(widest_frame "$mkv" 7830 8430)
  frames=(141 1269 1591 2130 "$grid" "$word")
  for i in "${!preview_names[@]}"; do
    ffmpeg -nostdin -v error -ss "$(frame_time "${frames[$i]}")" -i "$mkv" -frames:v 1 \
      "$out/$prefix${preview_names[$i]}.png"
  done
  echo "${frames[*]}"
}
