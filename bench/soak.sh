#!/usr/bin/env bash
# A day of the clock in a few minutes: memory, file descriptors and X
# resources sampled as faketime runs the clock's day 360 times as fast,
# through a midnight, two summer-time changes and a change of time zone;
# then a short leg at the true pace, where every second's reading is
# checked and a few screenshots are compared with the frame tool's pictures.
#   bench/soak.sh [BUILD_DIR]      (default: build)
# Prints the figures; exits 1 when memory is not flat within 1 MB, a file
# descriptor or X resource leaks, or a second shows wrong.
#
# The zone change is a real one: the clock runs without TZ, so it reads
# /etc/localtime, and in a mount namespace of its own that file is bound to
# a private copy the script rewrites mid-run. Needs root (or unshare rights).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
exec unshare -m --propagation private /usr/bin/python3 "$here/soak.py" \
  --clock "$build/corvanel" --frame "$build/corvanel-frame" --source "$here/.." --work "$build/soak"
