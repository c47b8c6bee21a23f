#!/usr/bin/env bash
# Installs what is missing (Debian 12, as root), builds, and starts the clock.
# With no display to open the window on, it writes the current frame to a
# bitmap instead and says where.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANEL_QT=ON
cmake --build build
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  out="$PWD/build/corvanel-now.bmp"
  ./build/corvanel-frame --time "$(date +%H:%M:%S)" --size 320x320 --out "$out"
  echo "run.sh: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set);" >&2
  echo "run.sh: the frame the clock shows now is in $out" >&2
  exit 0
fi
exec ./build/corvanel
