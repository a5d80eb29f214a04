#!/usr/bin/env bash
# Makes a release in dist/, the same bytes every time from the same commit:
#   quenmar-intro-VERSION-win64.zip            the Windows program
#   quenmar-intro_VERSION_amd64.deb            the Debian package
#   quenmar-intro-VERSION-linux-x86_64.tar.gz  the Linux program for any distribution
#   quenmar-intro-VERSION-web.zip              the page, for any static web server
#   quenmar-intro-VERSION-1080p60.mp4          the show for video sites
#   quenmar-intro-VERSION-N-NAME.png           six frames, 640x480
#   quenmar-intro.nfo, file_id.diz             the texts for the archives
#   SHA256SUMS                                 over all of them
#
#   bash scripts/release.sh
#
# Everything of ours is built anew in build-dist/ (emptied first); only the
# libraries' caches outside the clone are kept (scripts/lib/common.sh).
# The version is project(VERSION) in CMakeLists.txt; every time stamp is
# the last commit's (SOURCE_DATE_EPOCH). docs/release.md says more.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
. scripts/lib/common.sh
. scripts/lib/preview_frames.sh
started=$SECONDS

version="$(sed -n 's/^project(quenmar-intro VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
[ -n "$version" ] || { say "no project(quenmar-intro VERSION …) in CMakeLists.txt"; exit 1; }
# The Debian package carries packaging/changelog: its top entry must be this version.
logged="$(sed -n '1s/^quenmar-intro (\([^)]*\)).*/\1/p' packaging/changelog)"
if [ "$logged" != "$version" ]; then
  say "packaging/changelog's top entry is ${logged:-missing}, CMakeLists.txt's version $version: add an entry for $version first"
  exit 1
fi

SOURCE_DATE_EPOCH="$(git log -1 --format=%ct)"
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8
jobs=$(build_jobs)

# ffmpeg and its libraries' headers: the video and the .deb's in-process
# encoder; ImageMagick: the package's smaller icons; zip: the archives.
bash scripts/install-deps.sh --capture
apt_install imagemagick zip unzip dpkg-dev python3 git

build="$root/build-dist"
dist="$root/dist"
rm -rf "$build" "$dist"
mkdir -p "$build" "$dist"
stamp() { say "$1 ($((SECONDS - started)) s)"; }

# --- the Debian package ------------------------------------------------------------
cmake -S . -B "$build/linux" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DQUENMAR_BUILD_TESTS=OFF -DQUENMAR_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build/linux" -j"$jobs" >/dev/null
(cd "$build/linux" && cpack -G DEB >/dev/null)
cp "$build/linux/quenmar-intro_${version}_amd64.deb" "$dist/"
stamp "the Debian package"

# --- the Windows zip, the page, the portable Linux build -----------------------------
QUENMAR_BUILD_DIR="$build/windows" bash scripts/build-windows.sh >&2
cp "$build/windows/quenmar-intro-$version-win64.zip" "$dist/"
stamp "the Windows zip"

QUENMAR_BUILD_DIR="$build/web" bash scripts/build-web.sh >&2
page="$build/web-zip/quenmar-intro-$version-web"
mkdir -p "$page"
cp "$build/web/index.html" "$build/web/logo.jpg" "$build/web/quenmar-web.js" "$build/web/quenmar-web.wasm" "$page/"
chmod 644 "$page"/*
find "$build/web-zip" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
(cd "$build/web-zip" && find "quenmar-intro-$version-web" | sort | zip -q -X -D -@ "$dist/quenmar-intro-$version-web.zip")
stamp "the page"

QUENMAR_BUILD_DIR="$build/portable" bash scripts/build-portable.sh >&2
cp "$build/portable/quenmar-intro-$version-linux-x86_64.tar.gz" "$dist/"
stamp "the Linux build for any distribution"

# --- the video and the frames ------------------------------------------------------
program="$build/linux/quenmar-intro"
"$program" --video "$dist/quenmar-intro-$version-1080p60.mp4" --size 1920x1080 --fade 2 2>/dev/null
stamp "the video"

capture_preview_show "$program" "$build/preview.mkv"
frames=$(pick_preview_frames "$build/preview.mkv" "$dist" "quenmar-intro-$version-")
rm -f "$build/preview.mkv"
stamp "the frames ($frames)"

# --- the texts ---------------------------------------------------------------------
# Plain ASCII with DOS line endings, as archives keep them.
floor=$(objdump -T "$build/portable/quenmar-intro" | grep -o 'GLIBC_[0-9.]*' | sort -uV | tail -n1)
released=$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y-%m-%d)
for text in quenmar-intro.nfo file_id.diz; do
  sed -e "s/@VERSION@/$version/g" -e "s/@DATE@/$released/g" -e "s/@GLIBC_FLOOR@/${floor#GLIBC_}/g" \
    -e 's/$/\r/' "packaging/release/$text.in" >"$dist/$text"
done

# --- the checksums -----------------------------------------------------------------
(cd "$dist" && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%f\n' | sort | xargs sha256sum >SHA256SUMS)
chmod 644 "$dist"/*
touch -d "@$SOURCE_DATE_EPOCH" "$dist"/*
(cd "$dist" && stat -c '%8s  %n' -- *) >&2
stamp "dist/ made"
