#!/usr/bin/env bash
# Builds libjpeg-turbo and libopenmpt from Debian's source packages, the same
# versions the system's libraries come from, with clang-14 and the fuzzing
# instrumentation (coverage, AddressSanitizer, UBSan), so that the fuzz targets
# reach into the decoders themselves instead of stopping at our wrappers.
#   scripts/fuzz-libs.sh
# Each library is installed as static libraries under
# ~/.cache/quenmar-intro/fuzz-libs/NAME-VERSION-rRECIPE/prefix; a prefix that is
# already there is used as it is, so a second run takes no time. The last line
# printed is the prefixes, separated by ';', for CMAKE_PREFIX_PATH; everything
# else goes to stderr.
#
# The sources come through apt (scripts/lib/common.sh): a deb-src entry made
# from the machine's own deb entries, in a file of its own, removed again on
# every way out.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/common.sh
# The compiler and its sanitizer runtime, the build tools, and the
# development packages whose versions pick the sources.
apt_install clang-14 libclang-rt-14-dev cmake make dpkg-dev libturbojpeg0-dev libopenmpt-dev

# Bump when the flags below change: the cached builds then no longer match.
recipe=1
cache="$quenmar_cache/fuzz-libs"
jobs="${FUZZ_LIBS_JOBS:-$(build_jobs 4)}"
cc=clang-14
cxx=clang++-14
sanitize="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cflags="-O1 -g $sanitize"

# Source package and version of the installed development package, so the
# instrumented library is the one the normal build links.
source_of() {
  dpkg-query -W -f='${source:Package} ${source:Version}' "$1" 2>/dev/null
}

read -r jpeg_pkg jpeg_version < <(source_of libturbojpeg0-dev) || true
read -r mpt_pkg mpt_version < <(source_of libopenmpt-dev) || true
if [ -z "${jpeg_version:-}" ] || [ -z "${mpt_version:-}" ]; then
  say "libturbojpeg0-dev and libopenmpt-dev must be installed (scripts/install-deps.sh)"
  exit 1
fi

# The epoch's colon does not belong in a folder name.
key_of() { echo "$1-${2//:/_}-r$recipe"; }
jpeg_dir="$cache/$(key_of "$jpeg_pkg" "$jpeg_version")"
mpt_dir="$cache/$(key_of "$mpt_pkg" "$mpt_version")"

# --- sources ---------------------------------------------------------------

# Downloads (once) the source packages named as PKG=VERSION.
fetch_sources() {
  [ "$#" -gt 0 ] || return 0
  open_source_entry
  local wanted
  for wanted in "$@"; do
    fetch_source "$cache/downloads" "${wanted%%=*}" "${wanted#*=}" >/dev/null
  done
  close_source_entry
}

unpack() {  # PKG VERSION DIR
  [ -e "$cache/downloads/${1}_${2#*:}.dsc" ] || { say "missing the source of $1 $2"; return 1; }
  mkdir -p "$3"
  unpack_source "$cache/downloads" "$1" "$2" "$3/src"
}

need=()
for entry in "jpeg|$jpeg_pkg|$jpeg_version|$jpeg_dir" "mpt|$mpt_pkg|$mpt_version|$mpt_dir"; do
  IFS='|' read -r _ pkg version dir <<<"$entry"
  [ -e "$dir/done" ] && continue
  upstream="${version#*:}"
  [ -e "$cache/downloads/${pkg}_${upstream}.dsc" ] || need+=("$pkg=$version")
done
fetch_sources "${need[@]+"${need[@]}"}"

# --- builds ----------------------------------------------------------------

build_jpeg() {
  local dir="$jpeg_dir"
  say "building $jpeg_pkg $jpeg_version (instrumented) in $dir"
  unpack "$jpeg_pkg" "$jpeg_version" "$dir"
  rm -rf "$dir/build" "$dir/prefix"
  # Without SIMD every decoding step (IDCT, upsampling, colour conversion) is
  # C that the instrumentation sees; the assembly versions would hide it.
  CC="$cc" CFLAGS="$cflags" cmake -S "$dir/src" -B "$dir/build" -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_INSTALL_PREFIX="$dir/prefix" -DCMAKE_INSTALL_LIBDIR="$dir/prefix/lib" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=ON \
    -DWITH_JAVA=OFF -DREQUIRE_SIMD=OFF >"$dir/build.log" 2>&1
  cmake --build "$dir/build" -j"$jobs" >>"$dir/build.log" 2>&1
  cmake --install "$dir/build" >>"$dir/build.log" 2>&1
}

build_openmpt() {
  local dir="$mpt_dir"
  say "building $mpt_pkg $mpt_version (instrumented) in $dir"
  unpack "$mpt_pkg" "$mpt_version" "$dir"
  rm -rf "$dir/build" "$dir/prefix"
  mkdir -p "$dir/build"
  # Only the library, with no outside decoders: what it reads itself is what
  # is fuzzed (the module formats and their built-in sample codecs).
  (cd "$dir/build" && CC="$cc" CXX="$cxx" CFLAGS="$cflags" CXXFLAGS="$cflags" \
    "$dir/src/configure" --prefix="$dir/prefix" --libdir="$dir/prefix/lib" \
      --disable-shared --enable-static --disable-openmpt123 --disable-examples --disable-tests \
      --disable-doxygen-doc --without-zlib --without-mpg123 --without-ogg --without-vorbis \
      --without-vorbisfile --without-portaudio --without-portaudiocpp --without-pulseaudio \
      --without-sndfile --without-flac --without-sdl2) >"$dir/build.log" 2>&1
  make -C "$dir/build" -j"$jobs" >>"$dir/build.log" 2>&1
  make -C "$dir/build" install >>"$dir/build.log" 2>&1
}

for lib in jpeg openmpt; do
  case "$lib" in
    jpeg) dir="$jpeg_dir" ;;
    openmpt) dir="$mpt_dir" ;;
  esac
  [ -e "$dir/done" ] && continue
  if ! "build_$lib"; then
    say "build of $lib failed; the end of $dir/build.log:"
    tail -30 "$dir/build.log" >&2
    exit 1
  fi
  touch "$dir/done"
done

echo "$jpeg_dir/prefix;$mpt_dir/prefix"
