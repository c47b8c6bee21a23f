#!/usr/bin/env bash
# CPU use of Corvanel.exe under Wine, side by side with win32-baseline.exe
# (a plain Win32 program that repaints a 320 x 320 DIB every 1000 ms), both
# running at once on one Xvfb display with openbox for the same minute.
# Prints each program's CPU time per minute, from the scheduler's count of
# time on a CPU (/proc/PID/task/*/schedstat, every thread, nanoseconds),
# and that of the prefix's wineserver, which both share.
#
#   bench/win32_cpu.sh [64|32] [SECONDS]
#
# Needs the Windows build: cmake --preset win64 && cmake --build --preset win64
set -euo pipefail
cd "$(dirname "$0")/.."
bits=${1:-64}
seconds=${2:-60}
build=$PWD/build-win$bits
loader=/usr/lib/wine/wine64
[ "$bits" = 32 ] && loader=/usr/lib/wine/wine
for exe in Corvanel.exe win32-baseline.exe; do
  if [ ! -f "$build/$exe" ]; then
    echo "win32_cpu: $build/$exe is missing: cmake --preset win$bits && cmake --build --preset win$bits" >&2
    exit 1
  fi
done
if ! "$loader" --version >/dev/null 2>&1; then
  echo "win32_cpu: $loader cannot run on this machine" >&2
  exit 1
fi

work=${CORVANEL_BENCH_DIR:-/tmp/corvanel-win32-cpu}
mkdir -p "$work"
export WINEPREFIX=$work/wineprefix-win$bits WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
pids=()
cleanup() {
  "$(dirname "$loader")/wineserver" -k 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

exec {fd}>"$work/display"
Xvfb -displayfd "$fd" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
pids+=($!)
exec {fd}>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display")
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
sleep 1

[ -f "$WINEPREFIX/system.reg" ] || "$loader" wineboot -i >/dev/null 2>&1
"$(dirname "$loader")/wineserver" -k 2>/dev/null || true

"$loader" "$build/Corvanel.exe" >/dev/null 2>&1 &
clock=$!
pids+=($clock)
"$loader" "$build/win32-baseline.exe" >/dev/null 2>&1 &
baseline=$!
pids+=($baseline)
sleep 8  # start-up is not what is measured

# Time on a CPU of every thread of a process, in nanoseconds.
cpu() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ ns += $1 } END { printf "%.0f", ns }'; }
# This prefix's wineserver works in a directory named after the prefix's
# device and inode; other prefixes' servers may be running too.
server_dir=server-$(stat -c %D "$WINEPREFIX")-$(printf %x "$(stat -c %i "$WINEPREFIX")")
server=
for pid in $(pgrep wineserver); do
  case "$(readlink "/proc/$pid/cwd")" in */"$server_dir") server=$pid ;; esac
done
c0=$(cpu "$clock"); b0=$(cpu "$baseline"); s0=$([ -n "$server" ] && cpu "$server" || echo 0)
sleep "$seconds"
c1=$(cpu "$clock"); b1=$(cpu "$baseline"); s1=$([ -n "$server" ] && cpu "$server" || echo 0)

per_minute() {  # nanoseconds at the start and the end -> "N ms CPU per minute (P %)"
  awk -v a="$1" -v b="$2" -v s="$seconds" 'BEGIN { ms = (b - a) / 1e6 * 60 / s; printf "%8.1f ms CPU per minute (%.3f %% of one core)", ms, ms / 600 }'
}
echo "win32_cpu: $bits-bit, both under Wine on one display, ${seconds} s"
echo "  Corvanel.exe        $(per_minute "$c0" "$c1")"
echo "  win32-baseline.exe  $(per_minute "$b0" "$b1")"
if [ -n "$server" ]; then
  echo "  wineserver (shared) $(per_minute "$s0" "$s1")"
fi
