#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands there:
# the program, a valid desktop file, valid AppStream metainfo, the icons.
set -uo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
status=0
fail() { echo "install_test: $*" >&2; status=1; }

cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "install_test: cmake --install failed" >&2; exit 1; }
[ -x "$prefix/bin/corvanel" ] || fail "bin/corvanel missing or not executable"
desktop=$prefix/share/applications/corvanel.desktop
metainfo=$prefix/share/metainfo/corvanel.metainfo.xml
[ -f "$desktop" ] && { desktop-file-validate "$desktop" || fail "$desktop does not validate"; } || fail "$desktop missing"
grep -qx 'StartupWMClass=corvanel' "$desktop" || fail "$desktop: StartupWMClass is not corvanel"
grep -qx 'Icon=corvanel' "$desktop" || fail "$desktop: Icon is not corvanel"
if [ -f "$metainfo" ]; then
  appstreamcli validate --no-net "$metainfo" || fail "$metainfo does not validate"
  grep -q '<launchable type="desktop-id">corvanel.desktop</launchable>' "$metainfo" || fail "$metainfo: no launchable"
else
  fail "$metainfo missing"
fi
# The entry loads the rest of the program through its run path: installed,
# it must find it, run and end on SIGTERM with status 0.
run=$prefix/run
mkdir -m 700 "$run"
QT_QPA_PLATFORM=offscreen HOME=$run XDG_RUNTIME_DIR=$run CORVANEL_TEST_REPORT=$run/report.txt \
  "$prefix/bin/corvanel" >"$run/out.txt" 2>&1 &
pid=$!
for _ in $(seq 300); do
  # Two readings: the window is made and its event loop runs.
  [ "$(grep -c '^now ' "$run/report.txt" 2>/dev/null)" -ge 2 ] || ! kill -0 "$pid" 2>/dev/null && break
  sleep 0.1
done
kill -TERM "$pid" 2>/dev/null
wait "$pid"
ran=$?
[ "$ran" -eq 0 ] || fail "bin/corvanel ended with status $ran: $(cat "$run/out.txt")"
for size in 16 22 24 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/corvanel.png
  if [ ! -f "$icon" ]; then fail "$icon missing"; continue; fi
  got=$(identify -format '%wx%h' "$icon") || { fail "$icon unreadable"; continue; }
  [ "$got" = "${size}x${size}" ] || fail "$icon is $got"
done
exit $status
