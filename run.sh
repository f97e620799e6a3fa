#!/usr/bin/env bash
# Starts Kiv with the demo bus (its eight demo lines) beside the real serial ports.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
# Only what the demo runs: the program, the viewer it starts, the simulator and the device library
# (./test.sh builds the tests and benchmarks).
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja >/dev/null
fi
cmake --build build -j "$(nproc)" --target Kiv Tabulist qmr-sim QMR8642K_32
echo "Kiv: select a demo line (a COM port) in the tree, then 设备操作 > 搜索模块 and 搜寻 in 查询模块;"
echo "     the line's modules appear under it within seconds (the scan goes on to address 255)."
exec build/bin/Kiv --demo "$@"
