#!/usr/bin/env bash
# Cross-builds build-windows/quenmar-intro.exe (64-bit Windows, mingw-w64) on
# Debian 12, with SDL2, libjpeg-turbo, libpng, libopenmpt (and, for the tests,
# GoogleTest and a small ffmpeg.exe) built as static libraries from Debian's
# source packages. Built libraries are cached outside the clone, keyed by their
# versions and by how they are built, so a second run only builds the intro.
#
#   bash scripts/build-windows.sh [--deps-only] [--tests]
#
# --tests also builds GoogleTest, ffmpeg.exe and the Windows test programs.
# QUENMAR_CACHE_DIR moves the cache (default ~/.cache/quenmar-intro),
# QUENMAR_BUILD_DIR the build folder (default build-windows);
# QUENMAR_OPENMPT_FORMATS=all builds libopenmpt with every module format
# instead of FastTracker 2 only (to measure what leaving them out saves).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
. scripts/lib/common.sh

with_tests=0
deps_only=0
for arg in "$@"; do
  case "$arg" in
    --tests) with_tests=1 ;;
    --deps-only) deps_only=1 ;;
    *) echo "usage: build-windows.sh [--deps-only] [--tests]" >&2; exit 64 ;;
  esac
done

triple=x86_64-w64-mingw32
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
cache="$quenmar_cache/windows"
jobs=$(build_jobs 8)
build_dir="${QUENMAR_BUILD_DIR:-$root/build-windows}"
mkdir -p "$cache/sources"

# --- tools ------------------------------------------------------------------
packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools
  binutils-mingw-w64-x86-64 libz-mingw-w64-dev nasm
  cmake make pkg-config dpkg-dev xz-utils zip python3
)
if [ "$with_tests" = 1 ]; then packages+=(wine64 wine xvfb xauth x11-apps x11-utils xdotool imagemagick ffmpeg procps); fi  # procps: ps, which the killed-capture check lists processes with
apt_install "${packages[@]}"

# --- which source, which version --------------------------------------------
# name of the Debian source package and a binary package built from it, whose
# candidate version (known without any download) is the version fetched and
# the cache key.
declare -A binary_of=(
  [libsdl2]=libsdl2-dev [libjpeg-turbo]=libturbojpeg0-dev [libpng1.6]=libpng-dev
  [libopenmpt]=libopenmpt-dev [libdeflate]=libdeflate-dev [googletest]=googletest [ffmpeg]=ffmpeg
)
read_source_versions

# A build's key: the fetched source version and a hash of everything that
# decides how it is built (its recipe below, the toolchain file, the compiler,
# our patches).
compiler_version="$($triple-gcc-posix -dumpfullversion)"
recipe_hash() {
  { declare -f "build_$1"; declare -f cmake_cross; echo "$size_flags"; cat "$toolchain"
    if [ "$1" = libopenmpt ]; then echo "$openmpt_formats"; fi
    echo "$compiler_version"; cat "$root"/cmake/windows/"$1"[-.]*patch 2>/dev/null || true; } |
    sha256sum | cut -c1-10
}

# --- fetching the sources -----------------------------------------------------

# Unpacks a downloaded source package (with Debian's patches) into $2/src.
unpack_source_to() {
  unpack_source "$cache/sources" "$1" "$(fetched_version "$1")" "$2/src"
}

# --- the recipes ----------------------------------------------------------------
# Each runs in $dir (the cache entry) with the source in src/ and installs into prefix/.
size_flags="-Os -ffunction-sections -fdata-sections"
openmpt_formats="${QUENMAR_OPENMPT_FORMATS:-xm}"
cmake_cross() {
  cmake -S src -B build -G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_INSTALL_PREFIX="$PWD/prefix" \
    -DCMAKE_C_FLAGS_MINSIZEREL="$size_flags -DNDEBUG" -DCMAKE_CXX_FLAGS_MINSIZEREL="$size_flags -DNDEBUG" "$@"
  cmake --build build -j"$jobs"
  cmake --install build
}

# Without the parts the intro never calls (renderer, joystick and game
# controllers, haptics, HID, sensors, power, locale, URLs) and, through our
# patch, without the dynamic API's table, so that link-time garbage collection
# can leave unused SDL functions out.
build_libsdl2() {
  patch -d src -p1 <"$root/cmake/windows/libsdl2-no-dynamic-api.patch"
  cmake_cross -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DCMAKE_C_FLAGS=-DQUENMAR_STATIC_SDL \
    -DSDL_RENDER=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF \
    -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF
}

build_libjpeg-turbo() {
  cmake_cross -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=ON -DWITH_TURBOJPEG=ON -DWITH_JAVA=OFF
}

build_libpng1.6() {
  cmake_cross -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY="/usr/$triple/lib/libz.a" -DZLIB_INCLUDE_DIR="/usr/$triple/include"
}

# The intro plays one FastTracker 2 module: our patch leaves every other
# loader out (QUENMAR_OPENMPT_FORMATS=all keeps them).
build_libopenmpt() {
  local defines=""
  patch -d src -p1 <"$root/cmake/windows/libopenmpt-xm-only.patch"
  patch -d src -p1 <"$root/cmake/windows/libopenmpt-resampler-on-heap.patch"
  if [ "$openmpt_formats" = xm ]; then defines="-DQUENMAR_XM_ONLY"; fi
  mkdir -p build
  local prefix="$PWD/prefix"
  (cd build && ../src/configure --host=$triple --prefix="$prefix" \
     CC=$triple-gcc-posix CXX=$triple-g++-posix \
     CPPFLAGS="$defines" CFLAGS="$size_flags" CXXFLAGS="$size_flags" \
     --disable-shared --enable-static --disable-openmpt123 --disable-examples --disable-tests \
     --disable-doxygen-doc --without-zlib --without-mpg123 --without-ogg --without-vorbis \
     --without-vorbisfile --without-portaudio --without-portaudiocpp --without-pulseaudio \
     --without-sndfile --without-flac && make -j"$jobs" && make install)
}

# The capture's PNG frames: libdeflate's own sources into one static library
# (its Makefile names a Windows static library the MSVC way).
build_libdeflate() {
  mkdir -p build prefix/lib/pkgconfig prefix/include
  local source
  for source in src/lib/*.c src/lib/*/*.c; do
    $triple-gcc-posix $size_flags -DNDEBUG -I src -c "$source" -o "build/$(basename "${source%.c}")-$(basename "$(dirname "$source")").o"
  done
  $triple-ar rcs prefix/lib/libdeflate.a build/*.o
  cp src/libdeflate.h prefix/include/
  printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include\n\nName: libdeflate\nDescription: DEFLATE, zlib and gzip\nVersion: %s\nLibs: -L${libdir} -ldeflate\nCflags: -I${includedir}\n' \
    "$PWD/prefix" "$(fetched_version libdeflate)" >prefix/lib/pkgconfig/libdeflate.pc
}

build_googletest() {
  cmake_cross -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=OFF
}

# Only what the capture's ffmpeg commands use: raw video and WAV in, FFV1 and
# FLAC in Matroska out, the sound alone as FLAC, and the segments joined with
# it (concat, Matroska and FLAC in), through the file and pipe protocols.
build_ffmpeg() {
  mkdir -p build
  local prefix="$PWD/prefix"
  (cd build && ../src/configure --prefix="$prefix" \
     --enable-cross-compile --target-os=mingw32 --arch=x86_64 --cross-prefix=$triple- \
     --cc=$triple-gcc-posix --cxx=$triple-g++-posix \
     --extra-ldflags=-static --pkg-config=false \
     --disable-everything --disable-autodetect --disable-doc --disable-network \
     --disable-ffplay --disable-ffprobe --disable-debug --enable-small \
     --enable-static --disable-shared --enable-ffmpeg --enable-w32threads \
     --enable-avcodec --enable-avformat --enable-avfilter --enable-swscale --enable-swresample \
     --enable-demuxer=rawvideo,wav,concat,matroska,flac --enable-decoder=rawvideo,pcm_s16le \
     --enable-encoder=ffv1,flac --enable-muxer=matroska,flac \
     --enable-protocol=file,pipe \
     --enable-filter=buffer,buffersink,abuffer,abuffersink,format,aformat,null,anull,scale,aresample,trim,atrim,setpts,asetpts \
     && make -j"$jobs" && make install)
}

# Builds one dependency unless its cache entry is complete; prints its time.
declare -A dep_dir
timing_lines=()
build_dep() {
  local name="$1" dir
  dir="$cache/$(key_of "$name")"
  dep_dir[$name]="$dir"
  if [ -e "$dir/done" ]; then
    timing_lines+=("$(printf '%-14s cached (built in %s s)' "$name" "$(cat "$dir/done")")")
    return 0
  fi
  echo "build-windows: building $name ($(fetched_version "$name")), log in $dir/build.log"
  rm -rf "$dir"; mkdir -p "$dir"
  unpack_source_to "$name" "$dir"
  local start=$SECONDS
  if ! (cd "$dir" && "build_$name") >"$dir/build.log" 2>&1; then
    tail -n 40 "$dir/build.log" >&2
    echo "build-windows: $name failed, see $dir/build.log" >&2
    exit 1
  fi
  rm -rf "$dir/src" "$dir/build"
  echo "$((SECONDS - start))" >"$dir/done"
  timing_lines+=("$(printf '%-14s built in %s s' "$name" "$((SECONDS - start))")")
}

deps=(libsdl2 libjpeg-turbo libpng1.6 libopenmpt libdeflate)
if [ "$with_tests" = 1 ]; then deps+=(googletest ffmpeg); fi

to_fetch=()
for name in "${deps[@]}"; do
  version="$(fetched_version "$name")"
  if [ -z "$version" ] || [ ! -e "$cache/sources/${name}_${version#*:}.dsc" ]; then to_fetch+=("$name"); fi
done
fetch_sources "${to_fetch[@]}"
for name in "${deps[@]}"; do build_dep "$name"; done
printf 'build-windows: %s\n' "${timing_lines[@]}"
[ "$deps_only" = 1 ] && exit 0

# --- the intro ----------------------------------------------------------------------
prefixes=""
pkg_dirs="/usr/$triple/lib/pkgconfig"
for name in "${deps[@]}"; do
  prefixes="$prefixes${prefixes:+;}${dep_dir[$name]}/prefix"
  pkg_dirs="$pkg_dirs:${dep_dir[$name]}/prefix/lib/pkgconfig"
done
export QUENMAR_WINDOWS_PREFIXES="$prefixes"
# Only the Windows libraries' .pc files, with their private libraries (static linking).
export PKG_CONFIG_LIBDIR="$pkg_dirs" PKG_CONFIG_PATH=""
# The configure step caches what it found (pkg-config's answers too): new
# libraries or a changed way of finding them need a fresh cache.
configure_key="$prefixes $(cat "$root/CMakeLists.txt" "$root/cmake/Windows.cmake" "$toolchain" | sha256sum | cut -c1-10)"
if [ "$(cat "$build_dir/dependencies" 2>/dev/null)" != "$configure_key" ]; then
  rm -rf "$build_dir/CMakeCache.txt" "$build_dir/CMakeFiles"
  mkdir -p "$build_dir"
  echo "$configure_key" >"$build_dir/dependencies"
fi
start=$SECONDS
cmake -S "$root" -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DPKG_CONFIG_ARGN=--static -DQUENMAR_WERROR=ON -DQUENMAR_BUILD_TESTS="$([ "$with_tests" = 1 ] && echo ON || echo OFF)" \
  -DQUENMAR_BUILD_BENCHMARKS=OFF || exit 1
cmake --build "$build_dir" -j"$jobs"
echo "build-windows: intro built in $((SECONDS - start)) s"
if [ "$with_tests" = 1 ]; then
  mkdir -p "$build_dir/test-tools"
  cp "${dep_dir[ffmpeg]}/prefix/bin/ffmpeg.exe" "$build_dir/test-tools/ffmpeg.exe"
fi

exe="$build_dir/quenmar-intro.exe"
if [ ! -e "$exe" ]; then
  echo "build-windows: quenmar-intro.exe is not built yet: the units listed in cmake/Windows.cmake have no Windows form" >&2
  exit 0
fi

# The zip: the program, a README and the licence, with Windows line endings.
version="$(sed -n 's/^project(quenmar-intro VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
stage="$build_dir/zip/quenmar-intro-$version-win64"
rm -rf "$build_dir/zip"; mkdir -p "$stage"
cp "$exe" "$stage/"
sed -e "s/@PROJECT_VERSION@/$version/" -e 's/$/\r/' "$root/packaging/windows/README.txt.in" >"$stage/README.txt"
sed -e 's/$/\r/' "$root/LICENSE" >"$stage/LICENSE.txt"
# The same bytes every time: one time stamp (the last commit's), names in
# order, no extra fields (owners, exact times).
epoch="${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct)}"
find "$build_dir/zip" -exec touch -h -d "@$epoch" {} +
rm -f "$build_dir/quenmar-intro-$version-win64.zip"
(cd "$build_dir/zip" && find "quenmar-intro-$version-win64" | LC_ALL=C sort |
   TZ=UTC zip -q -X -D -@ "$build_dir/quenmar-intro-$version-win64.zip")
echo "build-windows: $exe ($(stat -c %s "$exe") bytes) and quenmar-intro-$version-win64.zip"
