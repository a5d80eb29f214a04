# shellcheck shell=bash
# The scripts' one way of doing each thing: installing Debian packages,
# fetching Debian source packages, the cache outside the clone and how many
# jobs a build gets. Sourced, never run:
#   . "$(dirname "$0")/lib/common.sh"
# Each script names every package it uses and calls apt_install with them.

# The packages that building the program and watching the show need.
build_packages=(
  build-essential cmake pkg-config git
  libsdl2-dev libgl-dev libglu1-mesa-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libturbojpeg0-dev libopenmpt-dev libpng-dev libdeflate-dev
)
# What a capture adds: ffmpeg, which --video runs, and the headers of its
# libraries, with which a .mkv's segments are encoded in the capture's own
# processes (without them an ffmpeg child encodes them: the same bytes).
capture_packages=(ffmpeg libavcodec-dev libavformat-dev libavutil-dev)
# The test suite's, the benchmarks' and the checks' tools.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev libx11-dev libxfixes-dev
  # a real X server, window tools, picture and sound checks, install checks
  xvfb xauth x11-utils xfonts-base xdotool imagemagick sox
  desktop-file-utils appstream man-db dpkg-dev file lintian
  # the Wayland window tests: weston nested in Xvfb, libdecor's title bars
  weston libdecor-0-plugin-1-cairo
  valgrind clang-14  # memcheck over the show and the fuzz targets
  bindfs  # a FUSE folder, where files cannot start without a name (no O_TMPFILE)
  python3  # the tests' check that such a folder really has no O_TMPFILE
  procps util-linux  # ps, taskset and unshare
)

say() { printf "%s: %s\n" "${0##*/}" "$*" >&2; }

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# Where built libraries and downloaded sources are kept between runs.
quenmar_cache="${QUENMAR_CACHE_DIR:-$HOME/.cache/quenmar-intro}"

# Jobs for a build: QUENMAR_JOBS if set, else the processors, at most $1.
build_jobs() {
  local n
  n=$(nproc)
  if [ -n "${1:-}" ] && [ "$n" -gt "$1" ]; then n=$1; fi
  echo "${QUENMAR_JOBS:-$n}"
}

# apt-get as root, non-interactive, its output on standard error (a script's
# own output stays its result). While another apt or dpkg on the machine
# holds the locks, apt waits for them (up to 10 minutes); a failed run, a
# download say, is tried again, five times in all, 15 s apart.
apt_get() {
  local try
  for try in 1 2 3 4 5; do
    if as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -q "$@" >&2; then
      return 0
    fi
    [ "$try" = 5 ] || { say "apt-get $1 failed (try $try of 5), again in 15 s"; sleep 15; }
  done
  return 1
}

package_installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

# Installs those of the named packages that are missing; the lists are
# updated first, once per script, and only when something is missing.
apt_lists_updated=0
apt_install() {
  local missing=() package
  for package in "$@"; do package_installed "$package" || missing+=("$package"); done
  [ "${#missing[@]}" -gt 0 ] || return 0
  say "installing ${missing[*]}"
  if [ "$apt_lists_updated" = 0 ]; then apt_get update -qq; apt_lists_updated=1; fi
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
}

# --- Debian source packages ----------------------------------------------------
# A deb-src entry made from the machine's own deb entries (their URIs,
# suites, components and keys), in a file of its own, present only while
# sources are fetched: open_source_entry writes it and updates the lists,
# close_source_entry removes it and updates them again, also on every way out.
source_entry=/etc/apt/sources.list.d/quenmar-intro-sources.sources

# Prints the entry: each deb822 stanza whose Types include deb, as deb-src;
# each one-line "deb" entry (sources.list, *.list) as such a stanza.
source_entry_text() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$source_entry" ] || continue
    awk '
      function flush() { if (keep && stanza != "") printf "%s\n", stanza; stanza = ""; keep = 0; off = 0 }
      /^[ \t]*$/ { flush(); next }
      /^[ \t]*#/ { next }
      /^Types:/ { if ($0 ~ /[ \t]deb([ \t]|$)/) keep = 1; stanza = stanza "Types: deb-src\n"; next }
      /^Enabled:[ \t]*no/ { keep = 0; off = 1 }
      { if (!off) stanza = stanza $0 "\n" }
      END { flush() }' "$f"
  done
  local lists=()
  [ -f /etc/apt/sources.list ] && lists+=(/etc/apt/sources.list)
  for f in /etc/apt/sources.list.d/*.list; do [ -f "$f" ] && lists+=("$f"); done
  [ "${#lists[@]}" -gt 0 ] || return 0
  awk '
    /^[ \t]*deb[ \t]/ {
      sub(/^[ \t]*deb[ \t]+/, ""); options = ""
      if ($0 ~ /^\[/) { options = substr($0, 2, index($0, "]") - 2); $0 = substr($0, index($0, "]") + 1) }
      printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:", $1, $2
      for (i = 3; i <= NF && $i !~ /^#/; i++) printf " %s", $i
      printf "\n"
      n = split(options, o, /[ \t]+/)
      for (k = 1; k <= n; k++) {
        if (o[k] ~ /^signed-by=/) printf "Signed-By: %s\n", substr(o[k], 11)
        if (o[k] ~ /^arch=/) printf "Architectures: %s\n", substr(o[k], 6)
        if (o[k] ~ /^trusted=/) printf "Trusted: %s\n", substr(o[k], 9)
      }
      printf "\n"
    }' "${lists[@]}"
}

open_source_entry() {
  local text
  text=$(source_entry_text)
  [ -n "$text" ] || { say "no deb entry in /etc/apt to make a deb-src entry from"; return 1; }
  trap close_source_entry EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  printf '%s\n' "$text" | as_root tee "$source_entry" >/dev/null
  as_root chmod 644 "$source_entry"
  say "deb-src entry in $source_entry; updating the package lists"
  apt_get update -qq
}

close_source_entry() {
  if [ -e "$source_entry" ]; then
    as_root rm -f "$source_entry"
    apt_get update -qq || say "apt-get update after removing $source_entry failed"
  fi
  trap - EXIT INT TERM
}

# Downloads the source package NAME into DIR: VERSION when the archive still
# serves it, else the newest version it has. Prints the version fetched.
# Between open_source_entry and close_source_entry only.
fetch_source() {  # DIR NAME VERSION
  local dir=$1 name=$2 wanted=$3 version download
  mkdir -p "$dir"
  # apt's download user must be able to write where it downloads.
  download=$(mktemp -d "$dir/.fetch.XXXXXX")
  chmod 777 "$download"
  for version in "$wanted" $(apt-cache showsrc "$name" | sed -n 's/^Version: //p' | sort -rVu | grep -vxF "$wanted"); do
    if (cd "$download" && apt-get source --download-only -qq "$name=$version" >/dev/null 2>&1); then
      mv "$download"/* "$dir/"
      rmdir "$download"
      echo "$version"
      return 0
    fi
    say "$name $version could not be fetched, trying an older one"
  done
  rmdir "$download"
  say "no source of $name could be fetched"
  return 1
}

# A cross-build's library cache. The script sets `cache`, fills `binary_of`
# (source package -> a binary package built from it) and defines
# `recipe_hash NAME` (what decides how NAME is built); then read_source_versions
# looks the versions up once (apt-cache is slow on a busy machine).
declare -A version_of
read_source_versions() {
  local name fields src
  for name in "${!binary_of[@]}"; do
    fields="$(apt-cache show --no-all-versions "${binary_of[$name]}")"
    src="$(sed -n 's/^Source: [^ ]* (\(.*\))$/\1/p' <<<"$fields")"
    if [ -z "$src" ]; then src="$(sed -n 's/^Version: //p' <<<"$fields" | head -n1)"; fi
    version_of[$name]="$src"
  done
}
source_version() { echo "${version_of[$1]}"; }

# The source version actually fetched for a wanted version (a mirror may lack
# the newest one; then the newest one it has is taken), recorded in the cache.
fetched_record() { echo "$cache/sources/$1_$(source_version "$1" | tr ':' '_').fetched"; }
fetched_version() { cat "$(fetched_record "$1")" 2>/dev/null || true; }

# A library's cache entry: its name, the version fetched and its recipe's hash.
key_of() {
  local version
  version="$(fetched_version "$1")"
  echo "$1-${version//:/_}-$(recipe_hash "$1")"
}

# Fetches the named source packages into the cache, the deb-src entry open meanwhile.
fetch_sources() {
  [ "$#" -gt 0 ] || return 0
  open_source_entry
  local name
  for name in "$@"; do
    fetch_source "$cache/sources" "$name" "$(source_version "$name")" >"$(fetched_record "$name")"
  done
  close_source_entry
}

# Unpacks a downloaded source package, Debian's patches applied, into DEST
# (made anew). apt checked its files against the signed lists.
unpack_source() {  # DIR NAME VERSION DEST
  rm -rf "$4"
  mkdir -p "$(dirname "$4")"
  dpkg-source --no-check -x "$1/${2}_${3#*:}.dsc" "$4" >/dev/null
}

# --- Debian binary packages unpacked into a folder ------------------------------
# A private apt under DIR (its own lists and an empty status, as on an empty
# machine) that reads the machine's own deb entries with the machine's
# release renamed SUITE, so that another Debian release's packages can be
# fetched the way this one's are; the machine's own apt is left as it is.
private_apt() {  # DIR SUITE apt-get-ARGUMENTS...
  local dir=$1 suite=$2 own
  shift 2
  own=$(. /etc/os-release && echo "$VERSION_CODENAME")
  mkdir -p "$dir/lists/partial" "$dir/archives/partial" "$dir/parts"
  if [ ! -e "$dir/parts/$suite.sources" ]; then
    source_entry_text | sed -e 's/^Types: deb-src$/Types: deb/' -e "/^Suites:/s/\\b$own\\b/$suite/g" \
      >"$dir/parts/$suite.sources"
    : >"$dir/status"
    : >"$dir/empty.list"
  fi
  apt-get -q -o Dir::Etc::SourceList="$dir/empty.list" -o Dir::Etc::SourceParts="$dir/parts" \
    -o Dir::State::Lists="$dir/lists" -o Dir::State::status="$dir/status" \
    -o Dir::Cache="$dir/cache" -o Dir::Cache::archives="$dir/archives" \
    -o APT::Sandbox::User=root "$@"
}

# Unpacks the named packages of SUITE, and with --closure everything they
# depend on (Recommends left out), into ROOT (made anew) with dpkg -x; the
# .deb files are kept in DIR/debs, so a second run downloads nothing.
# Prints the packages unpacked, one a line.
unpack_debs() {  # [--closure] DIR SUITE ROOT PACKAGE...
  local closure=0
  if [ "$1" = --closure ]; then closure=1; shift; fi
  local dir=$1 suite=$2 root=$3 names=() deb
  shift 3
  [ -e "$dir/lists/.updated" ] || { private_apt "$dir" "$suite" update -qq >&2 && touch "$dir/lists/.updated"; }
  if [ "$closure" = 1 ]; then
    mapfile -t names < <(private_apt "$dir" "$suite" install -s --no-install-recommends "$@" |
                         sed -n 's/^Inst \([^ ]*\) .*/\1/p' | sort)
  else
    names=("$@")
  fi
  mkdir -p "$dir/debs"
  (cd "$dir/debs" && for name in "${names[@]}"; do
     compgen -G "${name}_*.deb" >/dev/null || private_apt "$dir" "$suite" download -qq "$name" >&2
   done)
  rm -rf "$root"; mkdir -p "$root"
  for name in "${names[@]}"; do
    for deb in "$dir/debs/${name}"_*.deb; do dpkg -x "$deb" "$root"; done
  done
  printf '%s\n' "${names[@]}"
}
