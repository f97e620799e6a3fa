#!/usr/bin/env bash
# Installs what the build and the tests need from Debian's packages, only what is missing, then proves
# it: a configure of scripts/probe must find every Qt component and library the build uses.
set -euo pipefail
cd "$(dirname "$0")/.."
PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-charts-dev
  qt6-translations-l10n  # the toolkit's own dialogs (file, colour, message) in Chinese
  libqt6opengl6-dev      # Qt6Charts needs Qt6OpenGL's CMake files; qt6-base-dev only recommends it
  libgl-dev libudev-dev libgif-dev
  libx11-dev             # the lock keys' states (CAP/NUM/SCRL panes) from the X server
  libgtest-dev libgmock-dev googletest
  fonts-wqy-microhei
  fonts-arphic-uming     # a Song face whose unit signs (℃) have outlines; the black face's are empty
  libmodbus-dev          # tests only: an independent Modbus peer
  xauth xvfb             # screenshots of real windows
  clang libclang-rt-14-dev  # the fuzz targets (scripts/fuzz.sh): clang's libFuzzer and sanitizer runtimes
  llvm-14                # llvm-symbolizer: sanitizer reports with file and line (clang only recommends it)
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
if ! cmake -S scripts/probe -B "$probe" >"$probe/log" 2>&1; then
  grep -A3 'CMake Error' "$probe/log" >&2 || cat "$probe/log" >&2
  exit 1
fi
