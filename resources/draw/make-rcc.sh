#!/usr/bin/env bash
# Regenerates app/KivResources.cpp from resources/kiv.qrc (used while the qrc is not in the build).
set -euo pipefail
cd "$(dirname "$0")/.."
/usr/lib/qt6/libexec/rcc -name kiv kiv.qrc -o ../app/KivResources.cpp
