#!/usr/bin/env bash
# Checks what `cmake --install` and CPack make of a finished build, as a desktop,
# a package manager and a reader of manual pages would see it.
#
#   check_install.sh CHECK BUILD_DIR VERSION ICON_SIZES SCALABLE
#
# CHECK is one of tree, desktop, metainfo, manpage, program, deb. ICON_SIZES
# lists the hicolor sizes the build makes ("48 64 128 256", or "256" without
# ImageMagick); SCALABLE is 1 when the SVG icon is installed. Every check works in its own temporary directory and removes it.
set -euo pipefail

check=$1
build_dir=$2
version=$3
icon_sizes=$4
scalable=$5

app_id=io.github.vorlask.QuenmarIntro
work=$(mktemp -d "${TMPDIR:-/tmp}/quenmar-install.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

need() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh installs it)"
  done
}

# Installs the build under PREFIX into a fresh DESTDIR and prints the DESTDIR.
install_tree() {
  local prefix=$1 dest
  dest=$(mktemp -d "$work/dest.XXXXXX")
  DESTDIR="$dest" cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "cmake --install --prefix $prefix failed"; }
  echo "$dest"
}

# The exact list of files an install holds, relative to the prefix.
expected_files() {
  local man_suffix=${1:-}
  {
    echo "bin/quenmar-intro"
    echo "share/applications/$app_id.desktop"
    echo "share/doc/quenmar-intro/changelog$man_suffix"
    echo "share/doc/quenmar-intro/copyright"
    for size in $icon_sizes; do
      echo "share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    done
    if [ "$scalable" = 1 ]; then
      echo "share/icons/hicolor/scalable/apps/$app_id.svg"
    fi
    echo "share/man/man6/quenmar-intro.6$man_suffix"
    echo "share/metainfo/$app_id.metainfo.xml"
  } | LC_ALL=C sort
}

# Every file and link below ROOT, relative to it, sorted.
list_files() {
  (cd "$1" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort)
}

compare_lists() {
  local what=$1 expected=$2 actual=$3
  if ! diff -u "$expected" "$actual" >"$work/diff"; then
    cat "$work/diff" >&2
    fail "$what does not hold exactly the expected files (- expected, + found)"
  fi
}

# One key of the [Desktop Entry] group of a desktop file.
desktop_key() {
  awk -F= -v key="$2" '
    /^\[/ { in_main = ($0 == "[Desktop Entry]") }
    in_main && $1 == key { sub(/^[^=]*=/, ""); print; exit }' "$1"
}

check_tree() {
  [[ " $icon_sizes " == *" 256 "* ]] || fail "no 256x256 icon is installed (resources/quenmar-intro-256.png)"
  expected_files >"$work/expected"
  for prefix in /usr /opt/quenmar-intro; do
    local dest
    dest=$(install_tree "$prefix")
    [ -d "$dest$prefix" ] || fail "nothing was installed under $prefix"
    list_files "$dest" >"$work/all"
    grep -v "^${prefix#/}/" "$work/all" >"$work/outside" &&
      fail "files outside the prefix $prefix: $(tr '\n' ' ' <"$work/outside")"
    list_files "$dest$prefix" >"$work/actual"
    compare_lists "the install under $prefix" "$work/expected" "$work/actual"

    [ -x "$dest$prefix/bin/quenmar-intro" ] || fail "the program is not executable"
    while read -r file; do
      [ "$file" = bin/quenmar-intro ] && continue
      mode=$(stat -c %a "$dest$prefix/$file")
      [ "$mode" = 644 ] || fail "$file has mode $mode, not 644"
    done <"$work/expected"
  done

  # Each icon really is a picture of the size its folder names.
  local dest
  dest=$(install_tree /usr)
  for size in $icon_sizes; do
    local icon="$dest/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    file -b "$icon" | grep -q "^PNG image data, $size x $size," ||
      fail "$icon is not a ${size}x${size} PNG: $(file -b "$icon")"
  done
  if [ "$scalable" = 1 ]; then
    local svg="$dest/usr/share/icons/hicolor/scalable/apps/$app_id.svg"
    file -b "$svg" | grep -q "SVG" || fail "$svg is not an SVG picture: $(file -b "$svg")"
  fi
}

check_desktop() {
  need desktop-file-validate
  local dest entry
  dest=$(install_tree /usr)
  entry="$dest/usr/share/applications/$app_id.desktop"
  desktop-file-validate "$entry" >"$work/validate" 2>&1 || true
  if [ -s "$work/validate" ]; then
    cat "$work/validate" >&2
    fail "desktop-file-validate does not accept the desktop entry"
  fi

  for key in Name Comment Exec Icon Categories; do
    [ -n "$(desktop_key "$entry" "$key")" ] || fail "the desktop entry has no $key"
  done
  [ "$(desktop_key "$entry" Type)" = Application ] || fail "the desktop entry is not an Application"
  [ "$(desktop_key "$entry" Terminal)" = false ] || fail "the desktop entry asks for a terminal"
  # The window's class (X11) / app id (Wayland) is the entry's id; saying so
  # lets docks match the running window with the entry.
  [ "$(desktop_key "$entry" StartupWMClass)" = "$app_id" ] || fail "StartupWMClass is not $app_id"
  grep -q 'https://[^ ]*\.example' "$entry" && fail "the desktop entry holds a placeholder address"

  local program
  program=$(desktop_key "$entry" Exec | awk '{ print $1 }')
  [ -x "$dest/usr/bin/$program" ] || fail "Exec names '$program', which the install does not hold in bin/"

  local icon
  icon=$(desktop_key "$entry" Icon)
  [ "$icon" = "$app_id" ] || fail "Icon is '$icon', not the application id $app_id"
  compgen -G "$dest/usr/share/icons/hicolor/*/apps/$icon.png" >/dev/null ||
    fail "no hicolor icon named $icon is installed"

  # Exactly one main category, so that menus file the intro in one place.
  local main_categories
  main_categories=$(desktop_key "$entry" Categories | tr ';' '\n' |
    grep -cxE 'AudioVideo|Audio|Video|Development|Education|Game|Graphics|Network|Office|Science|Settings|System|Utility' || true)
  [ "$main_categories" = 1 ] || fail "the desktop entry has $main_categories main categories, not 1"
}

check_metainfo() {
  need appstreamcli
  local dest metainfo
  dest=$(install_tree /usr)
  metainfo="$dest/usr/share/metainfo/$app_id.metainfo.xml"
  grep -q 'https://[^ ]*\.example' "$metainfo" && fail "the metainfo holds a placeholder address"
  appstreamcli validate --pedantic --no-net "$metainfo" >"$work/validate" 2>&1 ||
    { cat "$work/validate" >&2; fail "appstreamcli does not accept the metainfo"; }
  # The tree check also finds the desktop entry that the launchable names.
  appstreamcli validate-tree --no-net "$dest/usr" >"$work/validate" 2>&1 ||
    { cat "$work/validate" >&2; fail "appstreamcli does not accept the installed tree"; }

  grep -q "<id>$app_id</id>" "$metainfo" || fail "the metainfo id is not $app_id"
  grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $app_id.desktop"
  grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"
  grep -q '<metadata_license>CC0-1.0</metadata_license>' "$metainfo" || fail "the metadata licence is not CC0-1.0"
  grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the project licence is not MIT"
  grep -q '<content_rating type="oars-1.1"' "$metainfo" || fail "the metainfo has no content rating"
  # No screenshot until there is a real address for one: AppStream takes
  # none from a local file.
  grep -q '<screenshot' "$metainfo" && fail "the metainfo names a screenshot with no real address"
  return 0
}

check_manpage() {
  need man groff lexgrog
  local dest page
  dest=$(install_tree /usr)
  page="$dest/usr/share/man/man6/quenmar-intro.6"

  MANWIDTH=80 man --warnings -l "$page" 2>"$work/warnings" >"$work/page.txt"
  if [ -s "$work/warnings" ]; then
    cat "$work/warnings" >&2
    fail "man warns about the manual page"
  fi
  groff -ww -z -man "$page" 2>"$work/warnings"
  if [ -s "$work/warnings" ]; then
    cat "$work/warnings" >&2
    fail "groff warns about the manual page"
  fi
  # whatis and apropos read the NAME section through lexgrog.
  lexgrog "$page" | grep -q 'quenmar-intro - ' || fail "lexgrog cannot read the NAME section"
  grep -q "^\.TH QUENMAR\\\\-INTRO 6 .*quenmar\\\\-intro $version" "$page" ||
    fail "the title line does not name section 6 and version $version"

  col -b <"$work/page.txt" >"$work/plain.txt"
  for section in NAME SYNOPSIS DESCRIPTION KEYS OPTIONS 'EXIT STATUS' ENVIRONMENT; do
    grep -qx "$section" "$work/plain.txt" || fail "the manual page has no $section section"
  done
  # Every option the program itself offers is described.
  "$dest/usr/bin/quenmar-intro" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u >"$work/options"
  [ -s "$work/options" ] || fail "--help lists no options"
  while read -r option; do
    grep -qE -- "^ +$option( |,|$)" "$work/plain.txt" || fail "the manual page does not describe $option"
  done <"$work/options"
  sed -n '/^EXIT STATUS$/,/^[A-Z]/p' "$work/plain.txt" >"$work/statuses.txt"
  for status in 0 1 64 69 73; do
    grep -qE "^ +$status( |\$)" "$work/statuses.txt" || fail "the manual page does not explain exit status $status"
  done
}

check_program() {
  local dest
  dest=$(install_tree /usr)
  local output
  output=$("$dest/usr/bin/quenmar-intro" --version) || fail "the installed program fails on --version"
  [ "$output" = "quenmar-intro $version" ] || fail "--version prints '$output', not 'quenmar-intro $version'"
  "$dest/usr/bin/quenmar-intro" --help >/dev/null || fail "the installed program fails on --help"
  local status=0
  "$dest/usr/bin/quenmar-intro" --no-such-option >/dev/null 2>&1 || status=$?
  [ "$status" = 64 ] || fail "a bad option ends with status $status, not 64"
}

# The binary package of the library file a program loads for SONAME.
library_package() {
  local binary=$1 soname=$2 path
  path=$(ldd "$binary" | awk -v so="$soname" '$1 == so { print $3 }')
  [ -n "$path" ] || fail "ldd does not resolve $soname"
  path=$(readlink -f "$path")
  # Merged /usr: dpkg may know the file under /lib rather than /usr/lib.
  dpkg -S "$path" 2>/dev/null || dpkg -S "${path#/usr}" 2>/dev/null || fail "no package holds $path"
}

check_deb() {
  need cpack dpkg-deb dpkg-shlibdeps ldd
  cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; }
  local debs=("$work"/package/quenmar-intro_"$version"_*.deb)
  [ "${#debs[@]}" = 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no quenmar-intro_${version}_*.deb"
  local deb=${debs[0]}

  dpkg-deb --info "$deb" >"$work/info" || fail "dpkg-deb cannot read the package"
  field() { dpkg-deb --field "$deb" "$1"; }
  [ "$(field Package)" = quenmar-intro ] || fail "the package is called '$(field Package)'"
  [ "$(field Version)" = "$version" ] || fail "the package version is '$(field Version)', not $version"
  # Not games: Debian keeps games' programs in /usr/games, and this one is watched.
  [ "$(field Section)" = video ] || fail "the package section is '$(field Section)', not video"
  dpkg-deb --field "$deb" | grep -q 'https://[^ ]*\.example' && fail "the package's fields hold a placeholder address"
  field Maintainer | grep -qE '^[^<]+ <[^>]+@[^>]+>$' || fail "the maintainer '$(field Maintainer)' has no address"
  [ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "the package is for '$(field Architecture)'"

  local depends
  depends=$(field Depends)
  [ -n "$depends" ] || fail "the package has no Depends"
  echo "Depends: $depends"
  # One package name a line, alternatives included, versions left out.
  tr ',|' '\n\n' <<<"$depends" | sed 's/([^)]*)//; s/[[:space:]]//g; /^$/d' >"$work/depends"
  # The libraries the intro is built on, as Debian names their runtime packages.
  for library in libsdl2-2.0 libopenmpt libturbojpeg libdeflate libgl1; do
    grep -q "^$library" "$work/depends" || fail "Depends lacks $library: $depends"
  done

  # The contents are the install tree under /usr, the manual page compressed.
  dpkg-deb -x "$deb" "$work/unpacked"
  expected_files .gz | sed 's|^|usr/|' >"$work/expected"
  list_files "$work/unpacked" >"$work/actual"
  compare_lists "the package" "$work/expected" "$work/actual"
  gzip -t "$work/unpacked/usr/share/man/man6/quenmar-intro.6.gz" || fail "the packaged manual page is not gzip"
  gzip -t "$work/unpacked/usr/share/doc/quenmar-intro/changelog.gz" || fail "the packaged changelog is not gzip"
  # Debian's own checker finds no error in the package.
  if command -v lintian >/dev/null; then
    lintian --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 || true
    if grep -q '^E: ' "$work/lintian"; then
      cat "$work/lintian" >&2
      fail "lintian reports errors in the package"
    fi
  fi
  local binary="$work/unpacked/usr/bin/quenmar-intro"
  file -b "$binary" | grep -q ', stripped' || fail "the packaged program is not stripped"

  # Every library the packaged program loads is pulled in by Depends, so
  # nothing was left to a hand-made list.
  readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' >"$work/needed"
  [ -s "$work/needed" ] || fail "the packaged program needs no libraries?"
  while read -r soname; do
    local owner
    owner=$(library_package "$binary" "$soname" | head -n 1 | cut -d: -f1)
    grep -qxF "$owner" "$work/depends" || fail "$soname comes from $owner, which Depends lacks: $depends"
  done <"$work/needed"

  local output
  output=$("$binary" --version) || fail "the packaged program fails on --version"
  [ "$output" = "quenmar-intro $version" ] || fail "the packaged program prints '$output'"
}

case "$check" in
  tree) need cmake file; check_tree ;;
  desktop) check_desktop ;;
  metainfo) check_metainfo ;;
  manpage) check_manpage ;;
  program) check_program ;;
  deb) check_deb ;;
  *) fail "unknown check '$check'" ;;
esac
echo "ok: $check"
