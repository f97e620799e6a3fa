#!/usr/bin/env bash
# Prints what a cold CI build costs on two cores: a fresh clone in a temporary folder, ccache off,
# pinned to cores 0 and 1, the build steps of test.sh (main tree, sanitizer tree, fuzz tree).
#   scripts/cold-build-time.sh [REF]          REF defaults to HEAD of this repository
#   scripts/cold-build-time.sh --tests [REF]  the whole of test.sh (builds and suites) instead
# Per step and in all: CPU seconds (user + system of every compiler and linker) and wall time.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && git rev-parse --show-toplevel)
whole=0
if [ "${1:-}" = "--tests" ]; then whole=1; shift; fi
ref=${1:-HEAD}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
git clone -q --no-hardlinks "$repo" "$scratch/src"
git -C "$scratch/src" checkout -q --detach "$(git -C "$repo" rev-parse "$ref")"
cd "$scratch/src"
export CCACHE_DISABLE=1 QT_QPA_PLATFORM=offscreen

total_cpu=0 total_wall=0
# step NAME COMMAND...: runs COMMAND on cores 0 and 1 and adds its CPU and wall seconds.
step() {
  local name=$1; shift
  taskset -c 0,1 /usr/bin/time -f '%U %S %e' -o "$scratch/time" "$@" >"$scratch/$name.log" 2>&1 ||
    { tail -40 "$scratch/$name.log"; echo "cold-build-time: $name failed" >&2; exit 1; }
  read -r user sys wall <"$scratch/time"
  local cpu
  cpu=$(echo "$user + $sys" | bc)
  total_cpu=$(echo "$total_cpu + $cpu" | bc)
  total_wall=$(echo "$total_wall + $wall" | bc)
  printf '%-12s %8.0f CPU-s %8.0f s wall\n' "$name" "$cpu" "$wall"
}

echo "cold-build-time: $(git rev-parse --short HEAD), 2 cores, ccache off"
if [ "$whole" = 1 ]; then
  step test.sh ./test.sh
else
  step main scripts/build.sh build -DKIV_WERROR=ON
  step asan scripts/build.sh build-asan -DKIV_CORE_ONLY=ON -DKIV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
  if command -v clang++ >/dev/null; then
    step fuzz env CC=clang CXX=clang++ scripts/build.sh build-fuzz -DKIV_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
fi
printf '%-12s %8.0f CPU-s %8.0f s wall (%.1f min)\n' total "$total_cpu" "$total_wall" "$(echo "$total_wall / 60" | bc -l)"
