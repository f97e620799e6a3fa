#!/usr/bin/env bash
# Starts Kiv with the demo bus (its eight demo lines) beside the real serial ports.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
scripts/build.sh build
exec build/bin/Kiv --demo "$@"
