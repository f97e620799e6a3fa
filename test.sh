#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

# KIV_WERROR=ON (as .ci/run sets it) makes any compiler warning of a fresh main tree an error.
scripts/build.sh build -DKIV_WERROR="${KIV_WERROR:-OFF}"
ctest --test-dir build --output-on-failure -j "$jobs" -E '^Shards/' "$@"
# The page sweeps' shards spend their time waiting on their pages' clocks and the simulated line
# (a tenth of a core each): they run side by side beyond the core count.
sweep_jobs=$(( jobs * 4 > 16 ? 16 : (jobs * 4 < 8 ? 8 : jobs * 4) ))
ctest --test-dir build --output-on-failure -j "$sweep_jobs" -R '^Shards/' "$@"

# The device library and the simulator once more under AddressSanitizer and UBSan.
scripts/build.sh build-asan -DKIV_CORE_ONLY=ON -DKIV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan --output-on-failure -j "$jobs"

# The fuzz targets (clang's libFuzzer; skipped without clang): each over its kept corpus, then a
# short run of fixed length and seed.
scripts/fuzz.sh --ci
