#!/usr/bin/env bash
# Builds the Linux program that runs on any distribution, not only Debian's:
# SDL2, libjpeg-turbo, libdeflate, libopenmpt and GLU as static libraries
# from Debian's source packages, libstdc++ and libgcc linked in, linked
# against Debian 11's C library, so that it needs only glibc 2.31 or newer
# and libGL.so.1. SDL opens X11 or Wayland and the sound system at run time,
# as it does everywhere. Then packs quenmar-intro-VERSION-linux-x86_64.tar.gz
# with a README, the licence, the icon and the desktop entry.
#
#   bash scripts/build-portable.sh [--deps-only]
#
# The libraries and the Debian 11 C library are cached outside the clone
# (${QUENMAR_CACHE_DIR:-~/.cache/quenmar-intro}/linux), keyed by their
# versions and how they are built; QUENMAR_BUILD_DIR moves the program's
# build folder (default build-portable).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
. scripts/lib/common.sh

deps_only=0
for arg in "$@"; do
  case "$arg" in
    --deps-only) deps_only=1 ;;
    *) echo "usage: build-portable.sh [--deps-only]" >&2; exit 64 ;;
  esac
done

cache="$quenmar_cache/linux"
jobs=$(build_jobs 8)
build_dir="${QUENMAR_BUILD_DIR:-$root/build-portable}"
mkdir -p "$cache/sources"

# --- tools ---------------------------------------------------------------------
# The headers of what SDL loads at run time (X11 and its extensions, Wayland,
# xkbcommon, libdecor, EGL, ALSA, PulseAudio, D-Bus): it is built against them
# and opens their libraries only when they are there.
packages=(
  build-essential cmake make pkg-config dpkg-dev xz-utils nasm
  libgl-dev libegl-dev libglu1-mesa-dev
  libx11-dev libxext-dev libxrandr-dev libxcursor-dev libxi-dev libxfixes-dev libxss-dev
  libwayland-dev libwayland-bin wayland-protocols libxkbcommon-dev libdecor-0-dev
  libasound2-dev libpulse-dev libdbus-1-dev
  libpng-dev binutils
)
apt_install "${packages[@]}"

# --- Debian 11's C library, to link against ------------------------------------
# The program is compiled with this machine's headers and linked against
# glibc 2.31's libraries, so each symbol takes the oldest version that has
# it. The GL library is Debian 11's too, only to be linked against.
glibc_suite=bullseye
glibc_debs=(libc6 libc6-dev libgl1 libgl-dev libglvnd0 libglx0)
sysroot="$cache/$glibc_suite-sysroot"
if [ ! -e "$sysroot/done" ]; then
  say "unpacking Debian 11's ${glibc_debs[*]} into $sysroot"
  unpack_debs "$cache/$glibc_suite-apt" "$glibc_suite" "$sysroot" "${glibc_debs[@]}" >"$cache/$glibc_suite-sysroot.list"
  mv "$cache/$glibc_suite-sysroot.list" "$sysroot/packages"
  # Links that name the root's own files from its top (/lib64's loader) lead
  # into the root, not into this machine.
  find "$sysroot" -type l -lname '/*' | while read -r link; do ln -sfr "$sysroot$(readlink "$link")" "$link"; done
  touch "$sysroot/done"
fi

# --- which source, which version -----------------------------------------------
# The Debian source package and a binary package built from it, whose candidate
# version (known without any download) is the version fetched and the cache key.
declare -A binary_of=(
  [libsdl2]=libsdl2-dev [libjpeg-turbo]=libturbojpeg0-dev [libopenmpt]=libopenmpt-dev
  [libdeflate]=libdeflate-dev [libglu]=libglu1-mesa-dev
)
read_source_versions

compiler_version="$(gcc -dumpfullversion)"
recipe_hash() {
  { declare -f "build_$1"; declare -f cmake_lib source_map; echo "$lib_flags"; echo "$compiler_version"; } |
    sha256sum | cut -c1-10
}

# --- the recipes -------------------------------------------------------------------
# Each runs in $dir (the cache entry) with the source in src/ and installs into prefix/.
lib_flags="-O2 -ffunction-sections -fdata-sections"
# The cache's folder, which the sources' names (assertions) would carry into
# the program, is left out of them: the same program from any cache.
source_map() { echo "-ffile-prefix-map=$PWD=."; }
cmake_lib() {
  cmake -S src -B build -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PWD/prefix" \
    -DCMAKE_INSTALL_LIBDIR="$PWD/prefix/lib" -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
    -DCMAKE_C_FLAGS_RELEASE="$lib_flags $(source_map) -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="$lib_flags $(source_map) -DNDEBUG" "$@"
  cmake --build build -j"$jobs"
  cmake --install build
}

# Every video and sound system SDL knows on Linux is loaded at run time
# (SDL's *_SHARED defaults); what the intro never calls is left out.
build_libsdl2() {
  cmake_lib -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_STATIC_PIC=ON -DSDL_TEST=OFF \
    -DSDL_RENDER=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF \
    -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_KMSDRM=OFF -DSDL_LIBUDEV=OFF \
    -DSDL_X11=ON -DSDL_X11_SHARED=ON -DSDL_WAYLAND=ON -DSDL_WAYLAND_SHARED=ON \
    -DSDL_WAYLAND_LIBDECOR=ON -DSDL_WAYLAND_LIBDECOR_SHARED=ON -DSDL_OFFSCREEN=ON \
    -DSDL_ALSA=ON -DSDL_ALSA_SHARED=ON -DSDL_PULSEAUDIO=ON -DSDL_PULSEAUDIO_SHARED=ON \
    -DSDL_PIPEWIRE=OFF -DSDL_JACK=OFF -DSDL_SNDIO=OFF -DSDL_ESD=OFF -DSDL_ARTS=OFF -DSDL_NAS=OFF \
    -DSDL_VULKAN=OFF -DSDL_RPATH=OFF
}

build_libjpeg-turbo() {
  cmake_lib -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=ON -DWITH_TURBOJPEG=ON -DWITH_JAVA=OFF
}

build_libopenmpt() {
  mkdir -p build
  local prefix="$PWD/prefix"
  (cd build && ../src/configure --prefix="$prefix" --libdir="$prefix/lib" --with-pic \
     CFLAGS="$lib_flags $(source_map)" CXXFLAGS="$lib_flags $(source_map)" \
     --disable-shared --enable-static --disable-openmpt123 --disable-examples --disable-tests \
     --disable-doxygen-doc --without-zlib --without-mpg123 --without-ogg --without-vorbis \
     --without-vorbisfile --without-portaudio --without-portaudiocpp --without-pulseaudio \
     --without-sndfile --without-flac && make -j"$jobs" && make install)
}

# libdeflate's own sources into one static library, as its Makefile would.
build_libdeflate() {
  mkdir -p build prefix/lib/pkgconfig prefix/include
  local source
  for source in src/lib/*.c src/lib/*/*.c; do
    gcc $lib_flags $(source_map) -fPIC -DNDEBUG -I src -c "$source" -o "build/$(basename "${source%.c}")-$(basename "$(dirname "$source")").o"
  done
  ar rcsD prefix/lib/libdeflate.a build/*.o
  cp src/libdeflate.h prefix/include/
  printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include\n\nName: libdeflate\nDescription: DEFLATE, zlib and gzip\nVersion: %s\nLibs: -L${libdir} -ldeflate\nCflags: -I${includedir}\n' \
    "$PWD/prefix" "$(fetched_version libdeflate)" >prefix/lib/pkgconfig/libdeflate.pc
}

build_libglu() {
  mkdir -p build
  local prefix="$PWD/prefix"
  (cd build && ../src/configure --prefix="$prefix" --libdir="$prefix/lib" --with-pic \
     CFLAGS="$lib_flags $(source_map)" CXXFLAGS="$lib_flags $(source_map)" --disable-shared --enable-static \
     && make -j"$jobs" && make install)
}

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
  say "building $name ($(fetched_version "$name")), log in $dir/build.log"
  rm -rf "$dir"; mkdir -p "$dir"
  unpack_source "$cache/sources" "$name" "$(fetched_version "$name")" "$dir/src"
  local start=$SECONDS
  if ! (cd "$dir" && "build_$name") >"$dir/build.log" 2>&1; then
    tail -n 40 "$dir/build.log" >&2
    say "$name failed, see $dir/build.log"
    exit 1
  fi
  rm -rf "$dir/src" "$dir/build"
  echo "$((SECONDS - start))" >"$dir/done"
  timing_lines+=("$(printf '%-14s built in %s s' "$name" "$((SECONDS - start))")")
}

deps=(libsdl2 libjpeg-turbo libopenmpt libdeflate libglu)
to_fetch=()
for name in "${deps[@]}"; do
  version="$(fetched_version "$name")"
  if [ -z "$version" ] || [ ! -e "$cache/sources/${name}_${version#*:}.dsc" ]; then to_fetch+=("$name"); fi
done
fetch_sources "${to_fetch[@]}"
for name in "${deps[@]}"; do build_dep "$name"; done
printf 'build-portable: %s\n' "${timing_lines[@]}" >&2
[ "$deps_only" = 1 ] && exit 0

# --- the intro ------------------------------------------------------------------------
prefixes=""
pkg_dirs="$build_dir/system-pkgconfig"
for name in "${deps[@]}"; do
  prefixes="$prefixes${prefixes:+;}${dep_dir[$name]}/prefix"
  pkg_dirs="$pkg_dirs:${dep_dir[$name]}/prefix/lib/pkgconfig"
done
# Only the static libraries' .pc files, with their private libraries; libpng
# only as the machine has it, since the tools link it and the program does not.
mkdir -p "$build_dir/system-pkgconfig"
for pc in libpng libpng16 zlib; do
  ln -sf "$(pkg-config --variable=pcfiledir "$pc")/$pc.pc" "$build_dir/system-pkgconfig/$pc.pc"
done
export PKG_CONFIG_LIBDIR="$pkg_dirs" PKG_CONFIG_PATH=""
start=$SECONDS
cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DQUENMAR_PORTABLE_SYSROOT="$sysroot" \
  -DCMAKE_PREFIX_PATH="$prefixes" -DPKG_CONFIG_ARGN=--static \
  -DQUENMAR_BUILD_TESTS=OFF -DQUENMAR_BUILD_BENCHMARKS=OFF \
  -DOPENGL_gl_LIBRARY="$sysroot/usr/lib/x86_64-linux-gnu/libGL.so" \
  -DOPENGL_glu_LIBRARY="${dep_dir[libglu]}/prefix/lib/libGLU.a" >/dev/null
cmake --build "$build_dir" -j"$jobs" --target quenmar-intro
say "intro built in $((SECONDS - start)) s"
program="$build_dir/quenmar-intro"
strip --strip-all "$program"

# What it needs of the system: glibc's own libraries and libGL.so.1, and no
# glibc symbol newer than the floor.
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort | paste -sd ' ')
floor=$(objdump -T "$program" | grep -o 'GLIBC_[0-9.]*' | sort -uV | tail -n1)
say "needs $needed; newest symbol version $floor"

# --- the tarball ---------------------------------------------------------------------
version="$(sed -n 's/^project(quenmar-intro VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
name="quenmar-intro-$version-linux-x86_64"
stage="$build_dir/tar/$name"
rm -rf "$build_dir/tar"; mkdir -p "$stage"
cp "$program" "$stage/quenmar-intro"
sed -e "s/@PROJECT_VERSION@/$version/g" -e "s/@GLIBC_FLOOR@/${floor#GLIBC_}/g" \
  "$root/packaging/linux/README.in" >"$stage/README"
cp "$root/LICENSE" "$stage/LICENSE"
cp "$root/resources/quenmar-intro-256.png" "$stage/io.github.vorlask.QuenmarIntro.png"
cp "$root/packaging/io.github.vorlask.QuenmarIntro.desktop" "$stage/"
# The same bytes every time: one time stamp (the last commit's), names in
# order, owned by root, gzip without a name or a time.
epoch="${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct)}"
find "$build_dir/tar" -exec touch -h -d "@$epoch" {} +
chmod 755 "$stage" "$stage/quenmar-intro"
chmod 644 "$stage/README" "$stage/LICENSE" "$stage"/io.github.*
tar -C "$build_dir/tar" --sort=name --mtime="@$epoch" --owner=0 --group=0 --numeric-owner \
  --format=gnu -cf - "$name" | gzip -9n >"$build_dir/$name.tar.gz"
say "$program ($(stat -c %s "$program") bytes) and $name.tar.gz"
