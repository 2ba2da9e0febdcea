#!/usr/bin/env bash
# Removes what the last `cmake --install` of a build put into its prefix (./run.sh installs the
# release build into ~/.local), as its install manifest lists it, and refreshes the prefix's MIME
# and desktop databases. Settings and projects stay.
#
#     scripts/uninstall.sh [BUILD_DIR]        (default: build/release)
set -euo pipefail
build="${1:-$(dirname "$0")/../build/release}"
manifest="$build/install_manifest.txt"
if [ ! -f "$manifest" ]; then
  echo "uninstall: $manifest not found: nothing was installed from $build" >&2
  exit 1
fi
share=""
while IFS= read -r file || [ -n "$file" ]; do
  [ -n "$file" ] || continue
  case "$file" in
  */share/applications/*.desktop) share="${file%/applications/*}" ;;
  esac
  if [ -e "$file" ] || [ -L "$file" ]; then
    rm -f -- "$file"
    echo "removed $file"
  fi
  # Kiv2's own folders go with their files; the shared ones stay.
  case "$file" in
  */doc/Kiv2/*)
    dir="$(dirname "$file")"
    while [[ "$dir" == */doc/Kiv2* ]] && rmdir -- "$dir" 2>/dev/null; do dir="$(dirname "$dir")"; done
    ;;
  esac
done <"$manifest"
if [ -n "$share" ]; then
  if [ -d "$share/mime" ] && command -v update-mime-database >/dev/null; then
    update-mime-database "$share/mime"
  fi
  if [ -d "$share/applications" ] && command -v update-desktop-database >/dev/null; then
    update-desktop-database -q "$share/applications"
  fi
fi
rm -f -- "$manifest"
