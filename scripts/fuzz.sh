#!/usr/bin/env bash
# Builds the libFuzzer targets with clang-14 (AddressSanitizer and UBSan on the
# whole intro, and on libjpeg-turbo and libopenmpt, built instrumented from
# Debian's source packages by scripts/fuzz-libs.sh) and runs each over its seed
# corpus.
#   scripts/fuzz.sh [RUNS] [TARGET...]
# RUNS is the number of inputs per target (default 1000000); the targets are
# decode_picture_fuzz and music_module_fuzz (default both). FUZZ_WORKERS=N
# (1 to 4, default 1) shares the inputs among N processes over one corpus.
# FUZZ_SECONDS=S stops each process after S seconds; FUZZ_CORPUS_DIR=DIR keeps
# the corpus found in DIR/TARGET (to go on later) instead of a scratch folder.
# New inputs the fuzzer finds go to a scratch corpus, not into
# fuzz/corpus/; a crash leaves its input as fuzz-artifacts/TARGET-crash-* and ends
# the script with non-zero; the fuzzers' whole output is kept in
# fuzz-artifacts/logs/RUN/TARGET.WORKER.PART.log. Each target's summary gives its inputs, executions
# a second and coverage: edges reached of the edges instrumented.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/common.sh
runs="${1:-1000000}"
shift || true
targets=("$@")
[ "${#targets[@]}" -gt 0 ] || targets=(decode_picture_fuzz music_module_fuzz)
build="${FUZZ_BUILD_DIR:-build-fuzz}"
workers="${FUZZ_WORKERS:-1}"
case "$workers" in
  1|2|3|4) ;;
  *) echo "FUZZ_WORKERS must be 1 to 4 (the machine is shared)" >&2; exit 2 ;;
esac

# clang-14 and its libFuzzer, the libraries' development packages (their
# versions pick the sources) and dpkg-source.
bash scripts/install-deps.sh
apt_install clang-14 libclang-rt-14-dev dpkg-dev
libs="$(bash scripts/fuzz-libs.sh | tail -1)"

# A build configured against other libraries would keep them in its cache.
if [ -e "$build/CMakeCache.txt" ] && [ "$(cat "$build/fuzz-libs" 2>/dev/null)" != "$libs" ]; then
  rm -f "$build/CMakeCache.txt"
fi
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUENMAR_FUZZ=ON -DQUENMAR_BUILD_TESTS=OFF -DQUENMAR_BUILD_BENCHMARKS=OFF -DQUENMAR_WERROR=ON \
  -DCMAKE_PREFIX_PATH="$libs" >/dev/null
echo "$libs" >"$build/fuzz-libs"
cmake --build "$build" -j"$(build_jobs 4)" --target "${targets[@]}"

# The targets must carry the instrumented libraries inside them, not load the
# system's shared ones.
for target in "${targets[@]}"; do
  if ldd "$build/fuzz/$target" | grep -E 'lib(turbojpeg|jpeg|openmpt)\.so'; then
    echo "$target loads a system decoder library instead of the instrumented one" >&2
    exit 1
  fi
done

# Each run keeps its fuzzers' output apart, so that runs side by side (or one
# after another) do not mix their counts.
logs="fuzz-artifacts/logs/$(date -u +%Y%m%d-%H%M%S)-$$"
mkdir -p fuzz-artifacts "$logs"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
corpora="${FUZZ_CORPUS_DIR:-$scratch}"
# Inputs a fuzzer ran, from its final statistics, or from its last status line
# when it was stopped before it could print them.
executed() {
  local n
  n=$(grep -o -E '^stat::number_of_executed_units: *[0-9]+' "$1" | grep -o -E '[0-9]+$' | tail -1)
  [ -n "$n" ] || n=$(grep -E '^#[0-9]+[[:space:]]' "$1" | tail -1 | grep -o -E '^#[0-9]+' | tr -d '#')
  echo "${n:-0}"
}

# One worker: fuzzes its share of the inputs. An input that outlasts the
# timeout stops libFuzzer (exit 70) after keeping it as an artifact; the worker
# then starts again with what is left of its share and of FUZZ_SECONDS. Any
# other stop (a crash, a leak, memory) ends the worker with that status.
fuzz_worker() {  # WORKER SHARE START
  local worker="$1" left="$2" part=0 rc log
  local time=()
  while [ "$left" -gt 0 ]; do
    part=$((part + 1))
    log="$logs/$target.$worker.$part.log"
    if [ -n "${FUZZ_SECONDS:-}" ]; then
      local remaining=$(( $3 + FUZZ_SECONDS - $(date +%s) ))
      [ "$remaining" -gt 0 ] || return 0
      time=(-max_total_time="$remaining")
    fi
    rc=0
    ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
      "$build/fuzz/$target" "${time[@]+"${time[@]}"}" -runs="$left" \
        -max_len=65536 -rss_limit_mb=2048 -timeout=60 -print_final_stats=1 \
        -artifact_prefix="fuzz-artifacts/$target-" "$corpus" "$seeds" >"$log" 2>&1 || rc=$?
    left=$(( left - $(executed "$log") ))
    [ "$rc" -eq 70 ] || return "$rc"
  done
}

failed=0
for target in "${targets[@]}"; do
  case "$target" in
    decode_picture_fuzz) seeds=fuzz/corpus/picture ;;
    music_module_fuzz) seeds=fuzz/corpus/music ;;
    *) echo "unknown target $target" >&2; exit 2 ;;
  esac
  corpus="$corpora/$target"
  mkdir -p "$corpus"
  echo "== $target: $runs inputs${FUZZ_SECONDS:+ or $FUZZ_SECONDS s}, $workers process(es)"
  # Workers are independent fuzzers over one corpus folder: each takes its
  # share of the inputs and picks up what the others add to the folder.
  # A crash, leak, timeout (60 s) or running out of memory fails the run; an
  # input slower than 10 s is kept and counted, for a look, but is no fault.
  found() { ls fuzz-artifacts | grep -E "^$target-(crash|leak|timeout|oom)-" || true; }
  slow() { ls fuzz-artifacts | grep -c -E "^$target-slow-unit-" || true; }
  before="$(found)"
  slow_before="$(slow)"
  pids=()
  start=$(date +%s)
  for worker in $(seq 1 "$workers"); do
    share=$(( runs / workers + (worker <= runs % workers ? 1 : 0) ))
    fuzz_worker "$worker" "$share" "$start" &
    pids+=("$!")
  done
  status=0
  for pid in "${pids[@]}"; do wait "$pid" || status=$?; done
  seconds=$(( $(date +%s) - start ))
  done_runs=0
  for log in $(ls "$logs/$target".*.log | sort -V); do
    echo "-- $log"
    # libFuzzer separates the input count from the event with a tab.
    grep -E '^(#[0-9]+[[:space:]]+(INITED|DONE)|stat::number_of_executed_units|stat::peak_rss_mb|==[0-9]+==ERROR|SUMMARY)' \
      "$log" || true
    done_runs=$(( done_runs + $(executed "$log") ))
  done
  rate=$(( done_runs / (seconds > 0 ? seconds : 1) ))
  findings="$(comm -13 <(echo "$before") <(found))"
  if [ "$status" -ne 0 ] || [ -n "$findings" ]; then
    for log in "$logs/$target".*.log; do
      if grep -q -E '^SUMMARY' "$log"; then tail -40 "$log"; fi
    done
    echo "$target: FAILED with $status after $done_runs inputs; found: ${findings:-see above}" \
      "(inputs in fuzz-artifacts/, whole output in $logs/)"
    failed=1
    continue
  fi
  # Coverage of the corpus reached, counted the same way whatever the mode: one
  # process replays every input once. "cov" is edges reached; the binary
  # instruments as many edges as it has inline 8-bit counters.
  replay="$scratch/$target.replay.log"
  ASAN_OPTIONS="detect_leaks=0" "$build/fuzz/$target" -runs=0 -max_len=65536 -rss_limit_mb=2048 \
    "$corpus" "$seeds" >"$replay" 2>&1 || true
  edges=$(grep -o -m1 -E '\([0-9]+ inline 8-bit counters' "$replay" | grep -o -E '^.[0-9]+' | tr -d '(' || echo '?')
  cov=$(grep -E '^#[0-9]+[[:space:]]+INITED' "$replay" | grep -o -E 'cov: [0-9]+' | grep -o -E '[0-9]+' || echo '?')
  corp=$(grep -E '^#[0-9]+[[:space:]]+INITED' "$replay" | grep -o -E 'corp: [0-9]+' | grep -o -E '[0-9]+' || echo '?')
  echo "$target: $done_runs inputs in ${seconds} s ($rate exec/s over $workers process(es));" \
    "coverage $cov of $edges edges over a corpus of $corp inputs; no crash, no leak;" \
    "$(( $(slow) - slow_before )) input(s) slower than 10 s kept as fuzz-artifacts/$target-slow-unit-*"
done
exit "$failed"
