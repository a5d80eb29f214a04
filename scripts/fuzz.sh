#!/usr/bin/env bash
# Builds the libFuzzer targets with clang-14 (AddressSanitizer and UBSan on the
# whole intro) and runs each over its seed corpus.
#   scripts/fuzz.sh [RUNS] [TARGET...]
# RUNS is the number of inputs per target (default 1000000); the targets are
# decode_picture_fuzz and music_module_fuzz (default both). New inputs the
# fuzzer finds go to a scratch corpus, not into fuzz/corpus/; a crash leaves
# its input as fuzz-artifacts/crash-* and ends the script with non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-1000000}"
shift || true
targets=("$@")
[ "${#targets[@]}" -gt 0 ] || targets=(decode_picture_fuzz music_module_fuzz)
build="${FUZZ_BUILD_DIR:-build-fuzz}"

command -v clang++-14 >/dev/null || bash scripts/install-deps.sh --tests
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUENMAR_FUZZ=ON -DQUENMAR_BUILD_TESTS=OFF -DQUENMAR_WERROR=ON >/dev/null
cmake --build "$build" -j4 --target "${targets[@]}"

mkdir -p fuzz-artifacts
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
for target in "${targets[@]}"; do
  case "$target" in
    decode_picture_fuzz) seeds=fuzz/corpus/picture ;;
    music_module_fuzz) seeds=fuzz/corpus/music ;;
    *) echo "unknown target $target" >&2; exit 2 ;;
  esac
  mkdir -p "$scratch/$target"
  echo "== $target: $runs inputs"
  status=0
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "$build/fuzz/$target" -runs="$runs" -max_len=65536 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix=fuzz-artifacts/ "$scratch/$target" "$seeds" >"$scratch/$target.log" 2>&1 || status=$?
  grep -E '^(#[0-9]+ +(INITED|DONE)|stat::number_of_executed_units|stat::peak_rss_mb|==[0-9]+==ERROR|SUMMARY)' \
    "$scratch/$target.log" || true
  if [ "$status" -ne 0 ]; then
    tail -60 "$scratch/$target.log"
    echo "$target: FAILED with $status (inputs in fuzz-artifacts/)"
    exit 1
  fi
  echo "$target: $runs inputs, no crash, no leak"
done
