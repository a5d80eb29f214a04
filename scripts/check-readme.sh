#!/usr/bin/env bash
# Runs the README's commands (its ```sh blocks, line by line, in order) on a
# fresh clone and fails on the first that does not succeed. Comments after a
# command are left out, and so are the alternatives they name.
#   bash scripts/check-readme.sh           in a fresh clone of HEAD, in a scratch folder
#   bash scripts/check-readme.sh --here    in this checkout, which must be a fresh clone (CI)
# With no display the quick start's run.sh captures the show instead of
# showing it; test.sh runs the whole suite. As root without sudo, "sudo" runs
# the command itself.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/common.sh
apt_install git

here=0
for arg in "$@"; do
  case "$arg" in
    --here) here=1 ;;
    *) echo "usage: check-readme.sh [--here]" >&2; exit 64 ;;
  esac
done

if [ "$here" = 1 ]; then
  # Anything built or left here would hide what a newcomer's first run meets.
  if [ -n "$(git status --porcelain --ignored)" ]; then
    say "this checkout is not a fresh clone (git status --ignored lists files); run without --here"
    exit 1
  fi
  clone=$PWD
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ "$here" = 0 ]; then
  clone="$work/quenmar-intro"
  git clone --quiet "$PWD" "$clone"
fi

mapfile -t commands < <(awk '
  /^```sh[ \t]*$/ { inside = 1; next }
  /^```/ { inside = 0; next }
  inside {
    sub(/[ \t]+#.*$/, ""); sub(/^[ \t]+/, "")
    if ($0 != "" && $0 !~ /^#/) print
  }' README.md)
[ "${#commands[@]}" -gt 0 ] || { say "no commands found in README.md"; exit 1; }

if [ "$(id -u)" -eq 0 ] && ! command -v sudo >/dev/null; then
  mkdir "$work/bin"
  printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
  chmod 755 "$work/bin/sudo"
  export PATH="$work/bin:$PATH"
fi

cd "$clone"
total=$SECONDS
for command in "${commands[@]}"; do
  say "running: $command"
  start=$SECONDS
  if ! bash -c "$command" </dev/null; then
    say "FAILED after $((SECONDS - start)) s: $command"
    exit 1
  fi
  say "ok in $((SECONDS - start)) s: $command"
done
say "all ${#commands[@]} commands of README.md succeeded, in $((SECONDS - total)) s"
