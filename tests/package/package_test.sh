#!/usr/bin/env bash
# Builds the Debian package from the build tree with CPack, lints it with
# lintian (no errors; warnings are printed), installs it with dpkg into a
# fresh root and checks what lands there, runs the installed program and
# removes the package again.
#   package_test.sh CPACK BUILD_DIR VERSION
set -uo pipefail
cpack=$1 build=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "package_test: $*" >&2; status=1; }

arch=$(dpkg --print-architecture)
deb=$work/out/corvanel_${version}_${arch}.deb
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; echo "package_test: cpack failed" >&2; exit 1; }
[ -f "$deb" ] || { ls "$work/out" >&2; echo "package_test: $deb not made" >&2; exit 1; }

# Dependencies: the Qt and C libraries the program links (from
# dpkg-shlibdeps), and GLib, whose GIO it loads to open the site.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6dbus6 libglib2.0-0; do
  grep -Eq "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends lacks $lib"
done

lintian --fail-on error --display-level '>=warning' "$deb" >"$work/lintian.log" 2>&1 || fail "lintian found errors"
sed 's/^/lintian: /' "$work/lintian.log"

# A fresh root with an empty dpkg database. The libraries are the host's,
# so dependencies are not looked for in it.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
: >"$root/var/lib/dpkg/status"
: >"$root/var/lib/dpkg/available"
dpkg --root="$root" --log=/dev/null --force-depends --force-script-chrootless -i "$deb" >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log" >&2; fail "dpkg -i into $root failed"; }
[ "$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status} ${Version}' corvanel 2>/dev/null)" = "install ok installed $version" ] ||
  fail "dpkg does not list corvanel $version as installed"

expected=(
  usr/bin/corvanel
  usr/lib/corvanel/corvanel-clock.so
  usr/share/applications/corvanel.desktop
  usr/share/metainfo/corvanel.metainfo.xml
  usr/share/doc/corvanel/copyright
  usr/share/doc/corvanel/changelog.gz
  usr/share/man/man1/corvanel.1.gz
)
for size in 16 22 24 32 48 64 128 256; do expected+=("usr/share/icons/hicolor/${size}x${size}/apps/corvanel.png"); done
for f in "${expected[@]}"; do [ -f "$root/$f" ] || fail "/$f not installed"; done
# Nothing else but directories: every file the package holds is one of these.
listed=$(dpkg-query --admindir="$root/var/lib/dpkg" -L corvanel | while read -r p; do [ -f "$root$p" ] && echo "${p#/}"; done | sort)
[ "$listed" = "$(printf '%s\n' "${expected[@]}" | sort)" ] || fail "files differ from the list: $listed"
[ -x "$root/usr/bin/corvanel" ] || fail "/usr/bin/corvanel not executable"
file -b "$root/usr/bin/corvanel" | grep -q 'stripped' && ! file -b "$root/usr/bin/corvanel" | grep -q 'not stripped' ||
  fail "/usr/bin/corvanel not stripped"
file -b "$root/usr/lib/corvanel/corvanel-clock.so" | grep -q ', stripped' || fail "corvanel-clock.so not stripped"
desktop-file-validate "$root/usr/share/applications/corvanel.desktop" || fail "desktop file does not validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/corvanel.metainfo.xml" >/dev/null ||
  fail "metainfo does not validate"
gzip -t "$root/usr/share/doc/corvanel/changelog.gz" || fail "changelog.gz is not gzip"

# The installed program starts and a SIGTERM ends it with status 0.
home=$work/home
mkdir -m 700 -p "$home"
env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=offscreen \
  "$root/usr/bin/corvanel" >"$work/run.log" 2>&1 &
pid=$!
sleep 2
kill -TERM "$pid"
wait "$pid"
run=$?
[ "$run" -eq 0 ] || fail "the installed program ended with $run: $(cat "$work/run.log")"

dpkg --root="$root" --log=/dev/null --force-script-chrootless -r corvanel >>"$work/dpkg.log" 2>&1 || fail "dpkg -r failed"
left=$(find "$root/usr" -type f 2>/dev/null)
[ -z "$left" ] || fail "left after removal: $left"
exit $status
