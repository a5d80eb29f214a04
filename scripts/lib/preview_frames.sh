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

# The widest spread of bright sprites in a hold: every sixth frame, small and grey.
widest_frame() {  # MKV first-frame last-frame
  ffmpeg -nostdin -v error -i "$1" \
    -vf "select=between(n\,$2\,$3)*not(mod(n\,6)),scale=160:120,format=gray" \
    -fps_mode passthrough -f rawvideo - |
    python3 -c '
import sys
first, data = int(sys.argv[1]), sys.stdin.buffer.read()
size = 160 * 120
# Bright pixels left of the scene logo, in the letterboxed view (rows 18 to 102).
counts = [sum(1 for y in range(18, 102) for v in data[k + y * 160:k + y * 160 + 95] if v > 150)
          for k in range(0, len(data) - size + 1, size)]
print(first + 6 * counts.index(max(counts)))' "$2"
}

# Writes OUT/PREFIXN-NAME.png for the six and prints their frame numbers.
pick_preview_frames() {  # MKV OUT PREFIX
  local mkv=$1 out=$2 prefix=$3 grid word frames select i picks
  grid=$(widest_frame "$mkv" 5550 6150)
  word=$(widest_frame "$mkv" 7830 8430)
  frames=(141 1269 1591 2130 "$grid" "$word")
  select=$(printf '+eq(n\\,%s)' "${frames[@]}")
  picks=$(mktemp -d)
  ffmpeg -nostdin -v error -i "$mkv" -vf "select=${select#+}" -fps_mode passthrough "$picks/pick-%d.png"
  for i in "${!preview_names[@]}"; do mv "$picks/pick-$((i + 1)).png" "$out/$prefix${preview_names[$i]}.png"; done
  rmdir "$picks"
  echo "${frames[*]}"
}
