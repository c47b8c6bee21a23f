#!/usr/bin/env bash
# Installs what building and running need (Debian 12, as root), builds the
# clock and its frame tool, and starts the clock. With no display to open
# the window on, it writes the current frame to a bitmap instead and says where.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh run
# Every option this build relies on, so a build tree the test command
# configured is set back to the program and the frame tool alone.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCORVANEL_QT=ON -DCORVANEL_TESTS=OFF -DCORVANEL_BENCH=OFF -DCORVANEL_ART_TOOLS=OFF
cmake --build build --target corvanel corvanel-frame
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  out="$PWD/build/corvanel-now.bmp"
  ./build/corvanel-frame --time "$(date +%H:%M:%S)" --size 320x320 --out "$out"
  echo "run.sh: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set);" >&2
  echo "run.sh: the frame the clock shows now is in $out" >&2
  exit 0
fi
exec ./build/corvanel
