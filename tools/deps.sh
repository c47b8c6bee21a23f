#!/usr/bin/env bash
# Installs what building, running and testing Corvanel need on Debian 12 (as root).
# Safe to run again: apt-get skips what is already there.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  qt6-base-dev libglib2.0-dev libxcb1-dev fonts-liberation
  xvfb xauth openbox xdotool x11-utils x11-apps imagemagick faketime
  wine64 wine32:i386 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix icoutils python3
  desktop-file-utils appstream python3 tzdata procps
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0 dbus qt6-wayland weston lintian xrestop linux-perf python3-xlib file dpkg-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "deps.sh: missing packages: ${missing[*]}; run as root to install them" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  # wine32 is an i386 package: the 32-bit Windows build runs under it where the kernel allows.
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
