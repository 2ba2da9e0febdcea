#!/usr/bin/env bash
# Installs the Debian packages Kiv2 builds and tests with, skipping those already present.
set -euo pipefail

packages=(build-essential cmake ninja-build pkg-config qt6-base-dev libgl-dev libqscintilla2-qt6-dev
          libsqlite3-dev googletest libgtest-dev xvfb xauth fonts-dejavu-core
          fp-compiler breeze-icon-theme libqt6svg6 clang clang-format
          valgrind libbenchmark-dev linux-perf)
# The check of data/lcl.cat against the LCL's type information and the LCL compile tests: Free
# Pascal and the LCL sources, whose units scripts/lcl_catalogue.py builds for the nogui widget set
# (lcl-units-2.2 would pull GTK 2), and lazbuild, which builds a package against those units.
packages+=(fp-units-fcl fp-units-misc lazarus-src-2.2 lcl-utils-2.2 python3)
# The install test validates the desktop entry, the AppStream metainfo and the MIME type (which
# it asks of GIO, as a file manager does).
packages+=(desktop-file-utils appstream shared-mime-info libglib2.0-bin)
# The build draws the installed icons, the scalable one with Qt's SVG generator.
packages+=(qt6-svg-dev)
# The Lazarus IDE tests rebuild the IDE with the Kiv2 package and drive it under Xvfb: the IDE and
# the LCL built for GTK 2 (which pulls the GTK 2 development stack), a window manager, xdotool,
# xprop and ImageMagick's import for the screenshots.
packages+=(lazarus-ide-gtk2-2.2 lcl-gtk2-2.2 lcl-units-2.2 openbox xdotool x11-utils imagemagick)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Run as root, lazbuild would recompile Debian's Lazarus packages in place: the IDE tests run it,
# and the IDEs, as this throwaway account when they run as root.
if [ "$(id -u)" -eq 0 ] && ! id kiv2-lazarus >/dev/null 2>&1; then
  useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin kiv2-lazarus
fi

# The LCL units the LCL tests compile against, built once from the sources for the nogui widget set
# and kept in ~/.cache/kiv2 (about twenty seconds the first time). Kiv2 itself does not need them:
# a failed build leaves it to the tests to report.
if ! python3 "$(dirname "$0")/lcl_catalogue.py" units >/dev/null; then
  echo "warning: the LCL units could not be built; the LCL tests will fail and say why" >&2
fi
