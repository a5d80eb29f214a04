#!/usr/bin/env bash
# Checks the release that scripts/release.sh made in dist/: every file there
# and nothing else, the checksums, what each archive holds, the texts'
# widths, the video's streams, and the Linux build for any distribution: what
# it needs of the system, and its run in a root that holds only glibc, the GL
# and X11/Wayland client libraries and Mesa (Debian's packages unpacked),
# where under Xvfb it opens its window and a capture makes the .deb's frames.
#   bash scripts/test-release.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
. scripts/lib/common.sh
apt_install unzip ffmpeg python3 binutils xvfb xauth x11-utils util-linux dpkg-dev

version="$(sed -n 's/^project(quenmar-intro VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
dist="$root/dist"
[ -d "$dist" ] || { say "no dist/: run scripts/release.sh first"; exit 1; }
work="$(mktemp -d /tmp/quenmar-release.XXXXXX)"
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

passes=0
failures=0
check() {  # NAME COMMAND...: passes when the command succeeds
  local name=$1
  shift
  if "$@" >"$work/check.log" 2>&1; then
    passes=$((passes + 1)); echo "ok    $name"
  else
    failures=$((failures + 1)); echo "FAIL  $name"; sed 's/^/      /' "$work/check.log" | tail -n 20
  fi
}
equal() {  # EXPECTED ACTUAL
  [ "$1" = "$2" ] || { printf 'expected: %s\nactual:   %s\n' "$1" "$2"; return 1; }
}

v=$version
frames=(1-credits-page1 2-credits-page5 3-flash-peak 4-sphere 5-flat-grid 6-word-mark)
expected=(
  "quenmar-intro-$v-win64.zip" "quenmar-intro_${v}_amd64.deb" "quenmar-intro-$v-linux-x86_64.tar.gz"
  "quenmar-intro-$v-web.zip" "quenmar-intro-$v-1080p60.mp4" quenmar-intro.nfo file_id.diz SHA256SUMS
)
for frame in "${frames[@]}"; do expected+=("quenmar-intro-$v-$frame.png"); done

# --- the files and their checksums --------------------------------------------------
check "dist/ holds every file and nothing else" \
  equal "$(printf '%s\n' "${expected[@]}" | sort)" "$(cd "$dist" && ls -1 | sort)"
check "SHA256SUMS covers every other file" \
  equal "$(printf '%s\n' "${expected[@]}" | grep -vx SHA256SUMS | sort)" "$(sed 's/^[0-9a-f]*  //' "$dist/SHA256SUMS")"
check "the checksums match" bash -c "cd '$dist' && sha256sum --strict -c SHA256SUMS"

# --- the archives ---------------------------------------------------------------------
zip_names() { unzip -Z1 "$1" | sort | paste -sd ' '; }
check "the Windows zip: the program, README.txt and the licence" equal \
  "quenmar-intro-$v-win64/LICENSE.txt quenmar-intro-$v-win64/README.txt quenmar-intro-$v-win64/quenmar-intro.exe" \
  "$(zip_names "$dist/quenmar-intro-$v-win64.zip")"
unzip -q "$dist/quenmar-intro-$v-win64.zip" -d "$work/win64"
exe="$work/win64/quenmar-intro-$v-win64/quenmar-intro.exe"
check "the .exe carries no link time in its PE header" \
  bash -c "objdump -p '$exe' | grep -q '^Time/Date[[:space:]]*Thu Jan  1 00:00:00 1970'"
check "the web zip: the whole page" equal \
  "quenmar-intro-$v-web/index.html quenmar-intro-$v-web/logo.jpg quenmar-intro-$v-web/quenmar-web.js quenmar-intro-$v-web/quenmar-web.wasm" \
  "$(zip_names "$dist/quenmar-intro-$v-web.zip")"
# A zip's times are local (the release makes them in UTC) and in steps of 2 s.
zip_dates() {
  python3 - "$(git log -1 --format=%ct)" "$dist"/*.zip <<'EOF'
import datetime, sys, zipfile
epoch = int(sys.argv[1])
for path in sys.argv[2:]:
    for entry in zipfile.ZipFile(path).infolist():
        t = datetime.datetime(*entry.date_time, tzinfo=datetime.timezone.utc).timestamp()
        assert abs(t - epoch) < 2, f'{path}: {entry.filename} dated {entry.date_time}'
EOF
}
check "every zip entry carries the last commit's date" zip_dates

tarball="$dist/quenmar-intro-$v-linux-x86_64.tar.gz"
t="quenmar-intro-$v-linux-x86_64"
check "the tarball: the program, README, licence, icon and desktop entry" equal \
  "$t/ $t/LICENSE $t/README $t/io.github.vorlask.QuenmarIntro.desktop $t/io.github.vorlask.QuenmarIntro.png $t/quenmar-intro" \
  "$(tar -tzf "$tarball" | sort | paste -sd ' ')"
check "the tarball's entries are root's, numerically" \
  equal "0/0" "$(tar --numeric-owner -tvzf "$tarball" | awk '{ print $2 }' | sort -u | paste -sd ' ')"
check "the tarball's README says the in-process encoder is left out" \
  bash -c "tar -xOzf '$tarball' '$t/README' | grep -q 'ffmpeg child'"

deb="$dist/quenmar-intro_${v}_amd64.deb"
check "the package is quenmar-intro $v for amd64" equal "quenmar-intro $v amd64" \
  "$(dpkg-deb -f "$deb" Package Version Architecture | sed 's/^[A-Za-z]*: //' | paste -sd ' ')"
check "the package installs the program, the desktop entry, the icon and the manual page" bash -c "
  dpkg-deb -c '$deb' | awk '{ print \$6 }' > '$work/deb-files'
  for f in ./usr/bin/quenmar-intro ./usr/share/applications/io.github.vorlask.QuenmarIntro.desktop \
           ./usr/share/icons/hicolor/256x256/apps/io.github.vorlask.QuenmarIntro.png ./usr/share/man/man6/quenmar-intro.6.gz; do
    grep -qxF \"\$f\" '$work/deb-files' || { echo \"missing \$f\"; exit 1; }
  done"

# --- the texts ----------------------------------------------------------------------
# Plain ASCII: printable characters and spaces, lines ending in CR LF.
text_shape() {  # FILE COLUMNS LINES
  python3 - "$@" <<'EOF'
import sys
path, columns, most = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
data = open(path, 'rb').read()
assert data.endswith(b'\r\n'), 'no CR LF at the end'
lines = data[:-2].split(b'\r\n')
for number, line in enumerate(lines, 1):
    assert all(32 <= c < 127 for c in line), f'line {number}: not plain ASCII'
    assert len(line) <= columns, f'line {number}: {len(line)} columns'
assert len(lines) <= most, f'{len(lines)} lines'
EOF
}
check "the .nfo: plain ASCII, at most 80 columns" text_shape "$dist/quenmar-intro.nfo" 80 1000
check "file_id.diz: plain ASCII, at most 45 columns and 10 lines" text_shape "$dist/file_id.diz" 45 10
check "the .nfo gives the show's credits and the version" bash -c "
  for s in 'Vorlask proudly presents' 'Velvet Nimra' 'Plomwert, Jurvo' 'RUV, VormideX' 'Version $v' 'Licence: MIT'; do
    grep -qF \"\$s\" '$dist/quenmar-intro.nfo' || { echo \"missing: \$s\"; exit 1; }
  done"

# --- the video and the frames ---------------------------------------------------------
probe() { ffprobe -v error -select_streams "$1" -show_entries "$2" -of default=nw=1:nk=1 "$dist/quenmar-intro-$v-1080p60.mp4" | paste -sd ' '; }
check "the video: H.264 1920x1080 at 60 fps, BT.709 tagged" \
  equal "h264 1920 1080 tv bt709 bt709 bt709 60/1" \
  "$(probe v:0 stream=codec_name,width,height,color_range,color_space,color_transfer,color_primaries,r_frame_rate)"
check "the video: 160 s, 9600 frames, AAC sound as long" equal "160.000000 9600 aac 160.000000" \
  "$(probe v:0 stream=duration,nb_frames) $(probe a:0 stream=codec_name,duration)"
for frame in "${frames[@]}"; do
  check "frame $frame: a 640x480 PNG" equal "640 480" \
    "$(ffprobe -v error -show_entries stream=width,height -of default=nw=1:nk=1 "$dist/quenmar-intro-$v-$frame.png" | paste -sd ' ')"
done

# --- the Linux build for any distribution -----------------------------------------------
tar -xzf "$tarball" -C "$work"
portable="$work/$t/quenmar-intro"
needed=$(readelf -d "$portable" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort | paste -sd ' ')
echo "      NEEDED: $needed"
check "it needs only glibc's libraries and libGL.so.1" bash -c "
  for n in $needed; do
    case \$n in libc.so.6|libm.so.6|libdl.so.2|libpthread.so.0|librt.so.1|ld-linux-x86-64.so.2|libGL.so.1) ;;
      *) echo \"needs \$n\"; exit 1 ;; esac
  done"
floor=$(objdump -T "$portable" | grep -o 'GLIBC_[0-9.]*' | sort -uV | tail -n1)
echo "      newest glibc symbol version: $floor"
check "its README names that floor" bash -c "grep -qF 'glibc ${floor#GLIBC_} or newer' '$work/$t/README'"
check "no glibc symbol newer than 2.34 (Ubuntu 22.04, RHEL 9)" \
  equal "GLIBC_2.34" "$(printf '%s\nGLIBC_2.34\n' "$floor" | sort -V | tail -n1)"

# The root: only these packages of this Debian release and what they depend on.
root_packages=(
  libc6 libgl1 libglx-mesa0 libegl1 libegl-mesa0 libgl1-mesa-dri
  libx11-6 libxext6 libxrandr2 libxcursor1 libxi6 libxfixes3 libxss1 libxkbcommon0
  libwayland-client0 libwayland-cursor0 libwayland-egl1 libdecor-0-0
)
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
minimal="$work/root"
unpack_debs --closure "$quenmar_cache/linux/$suite-apt" "$suite" "$minimal" "${root_packages[@]}" >"$work/root-packages"
echo "      the root: $(wc -l <"$work/root-packages") packages, $(du -sm "$minimal" | cut -f1) MB"
mkdir -p "$minimal/intro" "$minimal/tmp" "$minimal/proc" "$minimal/dev" "$minimal/tmp/.X11-unix"
cp "$portable" "$minimal/intro/"
in_root() {  # COMMAND...: run in the root, with /proc, /dev and the X sockets, mounts private
  unshare -m sh -c '
    r=$1; c=$2; shift 2
    mount --bind /proc "$r/proc" && mount --bind /dev "$r/dev" && mount --bind /tmp/.X11-unix "$r/tmp/.X11-unix" &&
    exec env -i PATH=/intro DISPLAY="$DISPLAY" HOME=/tmp SDL_AUDIODRIVER=dummy "$c" "$r" "$@"' sh "$minimal" "$(command -v chroot)" "$@"
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { say "Xvfb did not start"; exit 1; }
export DISPLAY=":$(cat "$work/display")"

# Its window appears under its class; Esc is not needed, the program is ended.
in_root /intro/quenmar-intro --windowed >"$work/window.log" 2>&1 &
intro=$!
opened=0
for _ in $(seq 1 100); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"io.github.vorlask.QuenmarIntro"'; then opened=1; break; fi
  kill -0 "$intro" 2>/dev/null || break
  sleep 0.1
done
kill "$intro" 2>/dev/null || true
wait "$intro" 2>/dev/null || true
check "in the root, under Xvfb, it opens its window" bash -c "[ $opened = 1 ] || { cat '$work/window.log'; exit 1; }"

# A capture there against the .deb's program: 30 s, the credits and the flash.
mkdir -p "$work/deb"
dpkg-deb -x "$deb" "$work/deb"
seconds=30
in_root /intro/quenmar-intro --capture /intro/frames --seconds "$seconds" >"$work/capture.log" 2>&1 || cat "$work/capture.log"
"$work/deb/usr/bin/quenmar-intro" --capture "$work/deb-frames" --seconds "$seconds" 2>/dev/null
check "its capture's frames are the .deb's, byte for byte" \
  bash -c "cd '$minimal/intro/frames' && ls frame-*.png | wc -l | grep -qx $((seconds * 60)) && diff -rq . '$work/deb-frames' --exclude=audio.wav"
wav_difference() {
  python3 - "$minimal/intro/frames/audio.wav" "$work/deb-frames/audio.wav" <<'EOF'
import sys, array
a, b = (open(p, 'rb').read() for p in sys.argv[1:3])
assert len(a) == len(b), f'{len(a)} and {len(b)} bytes'
if a == b:
    print('the same bytes')
else:
    x, y = array.array('h', a[44:]), array.array('h', b[44:])
    worst = max(abs(p - q) for p, q in zip(x, y))
    print(f'at most {worst} LSB apart, {sum(p != q for p, q in zip(x, y))} samples differ')
    assert a[:44] == b[:44] and worst <= 1
EOF
}
check "its WAV is the .deb's, or within 1 LSB" wav_difference
echo "      WAV: $(wav_difference 2>&1 | tail -n1)"

echo "test-release: $passes passed, $failures failed"
[ "$failures" = 0 ]
