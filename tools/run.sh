#!/usr/bin/env bash
# Installs what is missing (Debian 12, as root), builds, and starts the clock.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  out="$PWD/build/corvanel-now.bmp"
  ./build/corvanel-frame --time "$(date +%H:%M:%S)" --size 320x320 --out "$out"
  echo "run.sh: no display to open the window on (DISPLAY is not set); the current frame is in $out" >&2
  exit 1
fi
if [ -x build/corvanel ]; then
  exec ./build/corvanel
fi
out="$PWD/build/corvanel-now.bmp"
./build/corvanel-frame --time "$(date +%H:%M:%S)" --size 320x320 --out "$out"
echo "run.sh: the window is not built in this tree; the current frame is in $out"
