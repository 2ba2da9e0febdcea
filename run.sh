#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds Kiv2 and starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target kiv2
exec build/release/kiv2 "$@"
