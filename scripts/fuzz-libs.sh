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
# The sources come through apt: a deb-src entry is made from the machine's own
# deb entries (their URIs, suites and components) in a file of its own, the
# package lists are updated, the sources downloaded, and the entry is removed
# again (and the lists updated) on every way out.
set -euo pipefail

# Bump when the flags below change: the cached builds then no longer match.
recipe=1
cache="$HOME/.cache/quenmar-intro/fuzz-libs"
jobs="${FUZZ_LIBS_JOBS:-4}"
cc=clang-14
cxx=clang++-14
sanitize="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cflags="-O1 -g $sanitize"

say() { echo "fuzz-libs: $*" >&2; }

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

src_list=/etc/apt/sources.list.d/quenmar-intro-fuzz-src.sources
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

# apt's lists lock may be held by another apt run on the machine: wait for it.
apt_update() {
  local try
  for try in $(seq 1 60); do
    if $sudo apt-get update -qq >&2; then return 0; fi
    say "apt-get update failed (try $try), waiting"
    sleep 10
  done
  return 1
}

remove_src_entry() {
  if [ -e "$src_list" ]; then
    $sudo rm -f "$src_list"
    apt_update || say "apt-get update after removing $src_list failed"
  fi
}

# Each deb822 stanza whose Types include deb, copied with Types: deb-src; and
# each one-line "deb" entry of sources.list as a "deb-src" line.
write_src_entry() {
  local tmp
  tmp="$(mktemp)"
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] && [ "$f" != "$src_list" ] || continue
    awk '
      function flush() { if (keep && stanza != "") printf "%s\n", stanza; stanza = ""; keep = 0 }
      /^[ \t]*$/ { flush(); next }
      /^Types:/ { if ($0 ~ /[ \t]deb([ \t]|$)/) keep = 1; stanza = stanza "Types: deb-src\n"; next }
      /^#/ { next }
      { stanza = stanza $0 "\n" }
      END { flush() }' "$f" >>"$tmp"
  done
  local lists=()
  [ -e /etc/apt/sources.list ] && lists+=(/etc/apt/sources.list)
  for f in /etc/apt/sources.list.d/*.list; do [ -e "$f" ] && lists+=("$f"); done
  if [ "${#lists[@]}" -gt 0 ]; then
    local one_line
    one_line="$(mktemp)"
    sed -n 's/^[ \t]*deb\([ \t]\)/deb-src\1/p' "${lists[@]}" >"$one_line"
    if [ -s "$one_line" ]; then
      # A one-line entry cannot live in a .sources file: it gets a .list of its own.
      $sudo install -m 0644 "$one_line" "${src_list%.sources}.list"
    fi
    rm -f "$one_line"
  fi
  if [ ! -s "$tmp" ] && [ ! -e "${src_list%.sources}.list" ]; then
    rm -f "$tmp"
    say "no deb entry found in /etc/apt to make a deb-src entry from"
    return 1
  fi
  $sudo install -m 0644 "$tmp" "$src_list"
  rm -f "$tmp"
}

# Downloads (once) and unpacks the source packages named as PKG=VERSION into
# their cache folders' src/.
fetch_sources() {
  local wanted=("$@")
  [ "${#wanted[@]}" -gt 0 ] || return 0
  local downloads="$cache/downloads"
  mkdir -p "$downloads"
  # Both entry files are removed on every way out, and the lists updated.
  trap '$sudo rm -f "${src_list%.sources}.list"; remove_src_entry' EXIT
  write_src_entry
  say "deb-src entry in $src_list; updating the package lists"
  apt_update
  (cd "$downloads" && $sudo apt-get source --download-only -qq "${wanted[@]}" >&2)
  $sudo rm -f "${src_list%.sources}.list"
  remove_src_entry
  trap - EXIT
}

unpack() {  # PKG VERSION DIR
  local upstream="${2#*:}"
  local dsc="$cache/downloads/${1}_${upstream}.dsc"
  [ -e "$dsc" ] || { say "missing $dsc"; return 1; }
  rm -rf "$3/src"
  mkdir -p "$3"
  # apt checked the files against the signed package lists; dpkg-source applies
  # Debian's patches, so this is the library as Debian ships it.
  dpkg-source --no-check -x "$dsc" "$3/src" >/dev/null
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
