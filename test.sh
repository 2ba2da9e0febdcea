#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds Kiv2 with its tests and runs them headless.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
preset="${KIV2_PRESET:-debug}"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --preset "$preset" -j "$(nproc)"
