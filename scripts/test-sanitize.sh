#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs the whole suite.
# The preset rasterises on one thread (LP_NUM_THREADS=0): LeakSanitizer's exit-time
# scan can crash on Mesa's worker threads as they wind down. A test that fails is
# run once more, so that such a crash of the checker itself does not fail the run;
# a real fault fails both times.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --tests
cmake --preset sanitize
cmake --build --preset sanitize -j"$(nproc)"
ctest --preset sanitize -j"$(nproc)" --repeat until-pass:2
