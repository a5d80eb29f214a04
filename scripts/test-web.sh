#!/usr/bin/env bash
# Builds the page, serves build-web/ on 127.0.0.1 with Python's http.server and
# drives Debian's chromium headless through playwright-core (tests/web/):
# frame-exact frames of every scene and both flashes against the Linux
# capture's frames of the same numbers, the real-time page, the parameters
# the page refuses, a far frame replayed with the page responsive, and the
# page opened as a file.
#   bash scripts/test-web.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
. scripts/lib/common.sh
bash scripts/build-web.sh
# The Linux capture to compare with, the browser, the picture comparison,
# the server and playwright-core's installer (npm may come with nodejs).
bash scripts/install-deps.sh --capture
apt_install chromium imagemagick python3
command -v npm >/dev/null || apt_install npm
cmake -S . -B build -DQUENMAR_BUILD_TESTS=ON >/dev/null
cmake --build build -j"$(build_jobs)" --target quenmar-intro >/dev/null
(cd tests/web && npm ci --no-audit --no-fund >/dev/null)

work=$(mktemp -d)
server=""
cleanup() { [ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 -d build-web >/dev/null 2>&1 &
server=$!
url="http://127.0.0.1:$port/index.html"
for try in $(seq 1 50); do
  python3 -c "import urllib.request; urllib.request.urlopen('$url')" 2>/dev/null && break
  sleep 0.2
done

# Credits (first and last page), the logo flash rising and falling, particles.
frames=(141 1290 1500 1700 2100)
SDL_AUDIODRIVER=dummy build/quenmar-intro --capture "$work/linux" --fps 60 --seconds 35.1 2>/dev/null
node tests/web/frame.mjs "$url" 60 "$work/web" "${frames[@]}"
# Chromium's software WebGL against Mesa: measured at most 6 of 255 per
# channel and PSNR 53.6 dB and more; the bounds leave room for both.
failed=0
for k in "${frames[@]}"; do
  linux=$(printf '%s/linux/frame-%06d.png' "$work" "$k")
  web="$work/web-$k.png"
  off=$(compare -metric AE -fuzz 4.7% "$web" "$linux" null: 2>&1 || true)   # 12 of 255
  psnr=$(compare -metric PSNR "$web" "$linux" null: 2>&1 || true)
  ok=$(awk -v off="$off" -v psnr="$psnr" 'BEGIN { print (off + 0 == 0 && (psnr == "inf" || psnr + 0 >= 45)) ? 1 : 0 }')
  echo "frame $k: pixels more than 12/255 apart $off, PSNR $psnr dB: $([ "$ok" = 1 ] && echo ok || echo FAILED)"
  [ "$ok" = 1 ] || failed=1
done
node tests/web/realtime.mjs "$url" || failed=1
node tests/web/refusals.mjs "$url" || failed=1
# Far enough that one callback would freeze the tab for half a minute (the
# particle scene costs about 3 ms a frame here), near enough for CI's time.
node tests/web/long_replay.mjs "$url" 10000 || failed=1
node tests/web/served_over_http.mjs "$root/build-web" || failed=1
exit "$failed"
