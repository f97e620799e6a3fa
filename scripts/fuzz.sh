#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (build-fuzz) and runs them.
#   scripts/fuzz.sh [SECONDS]  each target SECONDS (default 60) from the kept corpus; what it finds is
#                              kept: new inputs in build-fuzz/fuzz-corpus/<target>, faults in
#                              build-fuzz/fuzz-findings/ (move a fixed one into tests/fuzz/corpus/).
#   scripts/fuzz.sh --ci       each target over its corpus, then a short run of fixed length and
#                              seed (the same inputs every time), new inputs thrown away.
# Without clang the targets are skipped with a message.
set -euo pipefail
cd "$(dirname "$0")/.."
TARGETS=(reply request datafile profile hexcmd)

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ not found, fuzz targets skipped (scripts/setup.sh installs clang)"
  exit 0
fi
CC=clang CXX=clang++ scripts/build.sh build-fuzz -DKIV_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo

# Per target: extra options. The data files need room for lines past 64 KiB.
options() {
  local t=$1 o=(-dict=tests/fuzz/dict/$1.dict -rss_limit_mb=2048)
  [ "$t" = datafile ] && o+=(-max_len=200000)
  [ "$t" = profile ] && o+=(-max_len=16384)
  echo "${o[@]}"
}
# Runs of the CI's short run: a few seconds each on an idle machine, about ten on a busy one.
ci_runs() {
  case $1 in
    reply) echo 3000 ;; request) echo 600 ;; datafile) echo 300 ;; profile) echo 800 ;; *) echo 10000 ;;
  esac
}
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1

if [ "${1:-}" = "--ci" ]; then
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  for t in "${TARGETS[@]}"; do
    echo "fuzz: $t over its corpus, then $(ci_runs "$t") runs"
    build-fuzz/bin/fuzz_$t -runs=0 tests/fuzz/corpus/$t 2>"$scratch/$t.log" || { tail -40 "$scratch/$t.log"; exit 1; }
    mkdir -p "$scratch/$t"
    # A generous hang limit: a busy CI machine must not turn a slow input into a failure.
    build-fuzz/bin/fuzz_$t $(options "$t") -seed=1 -runs="$(ci_runs "$t")" -timeout=20 \
      -artifact_prefix="$scratch/" "$scratch/$t" tests/fuzz/corpus/$t 2>"$scratch/$t.log" ||
      { tail -60 "$scratch/$t.log"; exit 1; }
    grep -E 'DONE' "$scratch/$t.log" || true
  done
  exit 0
fi

seconds=${1:-60}
mkdir -p build-fuzz/fuzz-findings
for t in "${TARGETS[@]}"; do
  mkdir -p build-fuzz/fuzz-corpus/$t
  echo "fuzz: $t for $seconds s"
  build-fuzz/bin/fuzz_$t $(options "$t") -max_total_time="$seconds" -timeout=1 -print_final_stats=1 \
    -artifact_prefix=build-fuzz/fuzz-findings/$t- build-fuzz/fuzz-corpus/$t tests/fuzz/corpus/$t \
    2>build-fuzz/fuzz-findings/$t.log || echo "fuzz: $t found a fault, see build-fuzz/fuzz-findings/$t.log"
  grep -E 'DONE|stat::number_of_executed_units|stat::average_exec_per_sec' build-fuzz/fuzz-findings/$t.log || true
done
