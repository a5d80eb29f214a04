#!/usr/bin/env bash
# Installs the Debian packages that building the intro and watching it need
# (scripts/lib/common.sh lists them); with --capture also ffmpeg and its
# libraries' headers, which a capture to video uses; with --tests those and
# the tools the test suite, the benchmarks and the checks use.
# Safe to run again: only what is missing is installed.
#   bash scripts/install-deps.sh [--capture] [--tests]
set -euo pipefail
. "$(dirname "$0")/lib/common.sh"

packages=("${build_packages[@]}")
for arg in "$@"; do
  case "$arg" in
    --capture) packages+=("${capture_packages[@]}") ;;
    --tests) packages+=("${capture_packages[@]}" "${test_packages[@]}") ;;
    *) echo "usage: install-deps.sh [--capture] [--tests]" >&2; exit 64 ;;
  esac
done
apt_install "${packages[@]}"
