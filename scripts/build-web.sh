#!/usr/bin/env bash
# Builds the intro for the web with Debian's Emscripten into build-web/:
# index.html, quenmar-web.js and quenmar-web.wasm.
#   bash scripts/build-web.sh
#   QUENMAR_WEB_TARGETS=quenmar_core bash scripts/build-web.sh   the library only
# Emscripten's own library ports are not shipped by Debian, so zlib, SDL2,
# libjpeg-turbo, libpng and libopenmpt are built here from Debian's source
# packages, once per version, in a cache outside the clone:
#   ${QUENMAR_CACHE_DIR:-~/.cache/quenmar-intro}/web/NAME-VERSION-emVERSION/
# A library whose folder holds a finished build is not fetched or built again.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/common.sh
root=$PWD
out="${QUENMAR_BUILD_DIR:-$root/build-web}"  # QUENMAR_BUILD_DIR moves it
cache="$quenmar_cache/web"
jobs=$(build_jobs 8)

# --- Tools -------------------------------------------------------------------
# autotools-dev: the config.sub and config.guess that libopenmpt's build is given.
apt_install emscripten cmake make pkg-config python3 dpkg-dev gzip autotools-dev

# Debian's node does not look in /usr/share/nodejs, where emscripten's own
# JavaScript modules (acorn) are installed.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
em_version=$(emcc --version | sed -n '1s/.* \([0-9][0-9.]*\) .*/\1/p')
[ -n "$em_version" ] || { say "cannot read emcc's version"; exit 1; }
# CMake runs cross-compiled test programs (type-size checks) through this; the
# default passes node a flag that node 20 rejects, which silently breaks them.
emulator="$(command -v node);--no-experimental-fetch"

# --- Library sources ------------------------------------------------------------
# Source package and a binary package built from it, whose candidate version
# names the source version before anything is fetched.
libraries=(zlib libsdl2 libjpeg-turbo libpng1.6 libopenmpt)
declare -A binary_of=([zlib]=zlib1g [libsdl2]=libsdl2-2.0-0 [libjpeg-turbo]=libjpeg62-turbo
                      [libpng1.6]=libpng16-16 [libopenmpt]=libopenmpt0)
declare -A version_of prefix_of source_version_of
for library in "${libraries[@]}"; do
  version=$(apt-cache policy "${binary_of[$library]}" | sed -n 's/^ *Candidate: //p')
  version=${version%+b[0-9]*}  # a binary-only rebuild has the source's version
  [ -n "$version" ] && [ "$version" != "(none)" ] || { say "no version known for $library"; exit 1; }
  version_of[$library]=$version
  prefix_of[$library]="$cache/$library-${version//:/_}-em$em_version"
done

need_fetch=()
for library in "${libraries[@]}"; do
  [ -f "${prefix_of[$library]}/.built" ] || need_fetch+=("$library")
done

if [ ${#need_fetch[@]} -gt 0 ]; then
  say "fetching sources of ${need_fetch[*]}"
  open_source_entry
  # The version the distribution ships names the cache folder; when the archive
  # no longer serves that source (a security update, say), the newest source
  # that can be fetched is built and its version written beside it.
  for library in "${need_fetch[@]}"; do
    source_version_of[$library]=$(fetch_source "$cache/downloads" "$library" "${version_of[$library]}")
  done
  close_source_entry
fi

# Unpacks a downloaded source of a library into a fresh folder and prints its path.
unpack() {
  local work="$cache/work/$1"
  unpack_source "$cache/downloads" "$1" "$2" "$work"
  printf '%s\n' "$work"
}

export CFLAGS="-O2" CXXFLAGS="-O2"
emcmake_lib() {  # source dir, prefix, extra cmake arguments
  local source=$1 prefix=$2
  shift 2
  emcmake cmake -S "$source" -B "$source/build-em" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" "$@" >/dev/null
  cmake --build "$source/build-em" -j"$jobs" >/dev/null
  cmake --install "$source/build-em" >/dev/null
}

build_zlib() {
  local source=$1 prefix=$2
  # Its CMake build needs a file the Debian tarball lacks; its configure does not.
  (cd "$source" && emconfigure ./configure --static --prefix="$prefix" >/dev/null && emmake make -j"$jobs" libz.a >/dev/null)
  mkdir -p "$prefix/include" "$prefix/lib/pkgconfig"
  cp "$source/zlib.h" "$source/zconf.h" "$prefix/include/"
  cp "$source/libz.a" "$prefix/lib/"
  sed -e "s|^prefix=.*|prefix=$prefix|" "$source/zlib.pc" > "$prefix/lib/pkgconfig/zlib.pc"
}

build_libsdl2() {
  emcmake_lib "$1" "$2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
}

build_libjpeg-turbo() {
  emcmake_lib "$1" "$2" -DWITH_SIMD=0 -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=ON
}

build_libpng1.6() {
  local zlib=${prefix_of[zlib]}
  emcmake_lib "$1" "$2" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY="$zlib/lib/libz.a" -DZLIB_INCLUDE_DIR="$zlib/include"
  # A static libpng needs zlib on every link line, not only in Libs.private.
  sed -i -e "s|^Libs: .*|& $zlib/lib/libz.a|" "$2/lib/pkgconfig/libpng16.pc"
}

build_libopenmpt() {
  local source=$1 prefix=$2
  # The tarball's config.sub is too old to know wasm32-unknown-emscripten.
  cp /usr/share/misc/config.sub /usr/share/misc/config.guess "$source/build-aux/"
  (cd "$source" && emconfigure ./configure --host=wasm32-unknown-emscripten --prefix="$prefix" \
      --disable-shared --enable-static --disable-openmpt123 --disable-examples --disable-tests \
      --disable-doxygen-doc --without-zlib --without-mpg123 --without-ogg --without-vorbis \
      --without-vorbisfile --without-portaudio --without-portaudiocpp --without-pulseaudio \
      --without-sndfile --without-flac >/dev/null &&
    emmake make -j"$jobs" >/dev/null && emmake make install >/dev/null)
}

for library in "${libraries[@]}"; do
  prefix=${prefix_of[$library]}
  [ -f "$prefix/.built" ] && continue
  say "building $library ${version_of[$library]}"
  started=$(date +%s)
  rm -rf "$prefix"
  source_dir=$(unpack "$library" "${source_version_of[$library]}")
  "build_$library" "$source_dir" "$prefix"
  rm -rf "$source_dir"
  printf '%s\n' "${source_version_of[$library]}" > "$prefix/source-version"
  touch "$prefix/.built"
  say "built $library in $(( $(date +%s) - started )) s"
done
rm -rf "$cache/work" "$cache/downloads"

# --- The intro -------------------------------------------------------------------
roots=""
pc_dirs=""
for library in "${libraries[@]}"; do
  roots="$roots;${prefix_of[$library]}"
  pc_dirs="$pc_dirs:${prefix_of[$library]}/lib/pkgconfig"
done
roots=${roots#;}
export PKG_CONFIG_LIBDIR=${pc_dirs#:}
export PKG_CONFIG_PATH=""
emcmake cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=Release \
  -DQUENMAR_BUILD_TESTS=OFF -DQUENMAR_BUILD_BENCHMARKS=OFF \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" \
  -DCMAKE_FIND_ROOT_PATH="$roots" -DCMAKE_PREFIX_PATH="$roots" >/dev/null
cmake --build "$out" -j"$jobs" --target "${QUENMAR_WEB_TARGETS:-quenmar_web}"
# What a server sends, gzip-compressed.
total=0
for file in index.html logo.jpg quenmar-web.js quenmar-web.wasm; do
  [ -f "$out/$file" ] || continue
  size=$(gzip -9c "$out/$file" | wc -c)
  total=$((total + size))
  say "$file: $(wc -c < "$out/$file") bytes, $size gzip"
done
say "page: $total bytes gzip; serve with: python3 -m http.server -d $out"
