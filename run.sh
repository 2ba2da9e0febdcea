#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds Kiv2, installs it into ~/.local (or $KIV2_PREFIX) so that
# `kiv2` is on the PATH and the desktop knows it, and starts it.
# Kiv2 proposes the directory it starts in for new projects: it starts in the directory this
# script was called from, or in the home directory when that is inside the checkout, so that
# no project lands among the sources.
set -euo pipefail
caller="$(pwd -P)"
cd "$(dirname "$0")"
checkout="$(pwd -P)"
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target kiv2 kiv2_desktop_icons
prefix="${KIV2_PREFIX:-$HOME/.local}"
cmake --install build/release --prefix "$prefix" >/dev/null
echo "kiv2 is installed as $prefix/bin/kiv2; $checkout/scripts/uninstall.sh removes it." >&2
case ":$PATH:" in
*":$prefix/bin:"*) ;;
*) echo "$prefix/bin is not on your PATH: add it, or start $prefix/bin/kiv2." >&2 ;;
esac
start="$caller"
case "$caller/" in
"$checkout"/*) start="${HOME:-/}" ;;
esac
cd "$start"
exec "$prefix/bin/kiv2" "$@"
