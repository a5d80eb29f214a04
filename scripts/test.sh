#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs the whole test suite.
# The options are forced: a build/ configured by run.sh has the tests switched off.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/common.sh
bash scripts/install-deps.sh --tests
cmake -S . -B build -DQUENMAR_WERROR=ON -DQUENMAR_BUILD_TESTS=ON -DQUENMAR_BUILD_BENCHMARKS=ON
cmake --build build -j"$(build_jobs)"
ctest --test-dir build --output-on-failure --no-tests=error -j"$(build_jobs)"
