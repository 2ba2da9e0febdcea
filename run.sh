#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds Kiv2 and starts it.
# Kiv2 proposes the directory it starts in for new projects: it starts in the directory this
# script was called from, or in the home directory when that is inside the checkout, so that
# no project lands among the sources.
set -euo pipefail
caller="$(pwd -P)"
cd "$(dirname "$0")"
checkout="$(pwd -P)"
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target kiv2
start="$caller"
case "$caller/" in
"$checkout"/*) start="${HOME:-/}" ;;
esac
cd "$start"
exec "$checkout/build/release/kiv2" "$@"
