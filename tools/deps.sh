#!/usr/bin/env bash
# Installs what Corvanel needs on Debian 12 (as root), from one of two lists:
#   deps.sh run    building and running the clock on Linux
#   deps.sh test   that, and what the tests, the Windows builds and the benchmarks need
# Safe to run again: only what is missing is installed, without recommends.
set -euo pipefail

# The compiler and build tools, Qt 6 with its Wayland plugin and the
# native-interface header, GLib (GIO opens the site), the X and Wayland
# libraries the window talks to with wayland-scanner and the protocols it
# writes client code from, the label's font and the zone data the local
# time comes from.
run_packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-private-dev qt6-wayland libglib2.0-dev libxcb1-dev libwayland-dev
  libwayland-bin wayland-protocols
  fonts-liberation tzdata
)
# GoogleTest and Google Benchmark; clang for the fuzzer; X servers, a window
# manager and their tools for the real windows, and a fake clock; Wine, both
# mingw-w64 compilers and Pillow (the face's PNG) for the Windows builds; the
# fonts the GUI tests' own font configuration sees; the accessibility bus;
# packaging and its checks, wixl for the Windows installer and msitools to
# read its tables back; debootstrap for the fresh-root check; valgrind for the benchmarks'
# instruction counts.
test_packages=(
  git ca-certificates python3 procps file dpkg-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth openbox xdotool x11-utils x11-apps x11-xserver-utils imagemagick faketime python3-xlib
  fonts-urw-base35
  wine64 wine32:i386 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix icoutils python3-pil
  desktop-file-utils appstream lintian wixl msitools
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0 dbus
  weston xwayland xrestop linux-perf valgrind
  debootstrap util-linux
)

case "${1:-}" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: deps.sh run|test" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "deps.sh: missing packages: ${missing[*]}; run as root to install them" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
# wine32 is an i386 package: the 32-bit Windows build runs under it where the kernel allows.
if printf '%s\n' "${missing[@]}" | grep -q ':i386$'; then
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
fi
apt-get update
# The downloaded archives are not kept: installed, they would only hold the
# disk a second time.
apt-get install -y --no-install-recommends -o APT::Keep-Downloaded-Packages=false "${missing[@]}"
