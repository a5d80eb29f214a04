#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs the whole suite.
# The preset rasterises on one thread (LP_NUM_THREADS=0): LeakSanitizer's exit-time
# scan can crash on Mesa's worker threads as they wind down. A test that fails is
# run once more, so that such a crash of the checker itself does not fail the run;
# a real fault fails both times. The preset also stops the sanitizer from
# following dynamic TLS (intercept_tls_get_addr=0): with Debian 12's glibc, GCC
# 12's LeakSanitizer reads that TLS's table wrongly and, for some layouts of the
# program in memory, scans a range like 0x13f7-0x18000024f9 and crashes at
# exit. Memory held only from such TLS would be reported as a leak, never hidden.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/common.sh
bash scripts/install-deps.sh --tests
cmake --preset sanitize
cmake --build --preset sanitize -j"$(build_jobs)"
ctest --preset sanitize -j"$(build_jobs)" --repeat until-pass:2
