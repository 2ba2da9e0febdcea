#!/usr/bin/env bash
# Renders the main window with a project open into docs/screenshot.png (for the README).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset debug >/dev/null
cmake --build --preset debug --target test_screenshot
KIV2_SCREENSHOT="$PWD/docs/screenshot.png" xvfb-run -a -s "-screen 0 1280x800x24" \
  env QT_QPA_PLATFORM=xcb build/debug/tests/test_screenshot
echo "Wrote docs/screenshot.png"
