#!/usr/bin/env bash
# Installs what is missing, builds the intro and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DQUENMAR_BUILD_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target quenmar-intro
exec ./build/quenmar-intro "$@"
