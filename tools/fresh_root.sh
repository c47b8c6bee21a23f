#!/usr/bin/env bash
# Runs one of the README's commands as a new user meets it: in a fresh
# Debian 12 root (debootstrap's default variant), on a clean clone of the
# committed tree, as root, with no display, in a mount and process namespace
# of its own, so every process it starts ends with it.
#
#   bash tools/fresh_root.sh [--keep] [--rev REV] run|test
#
# The bare root is made once and kept in $CORVANEL_FRESH_ROOT_CACHE
# (default /var/cache/corvanel-fresh-root); each run unpacks a copy of it
# under $TMPDIR (default /var/tmp) and removes it afterwards unless --keep.
# At the end it prints the time to the command's last line, the packages
# the command installed, what apt fetched and the disk the root grew by.
set -euo pipefail

usage() {
  echo "usage: fresh_root.sh [--keep] [--rev REV] run|test" >&2
  exit 2
}

keep=0
rev=HEAD
while [ $# -gt 1 ]; do
  case "$1" in
    --keep) keep=1; shift ;;
    --rev) [ $# -ge 3 ] || usage; rev=$2; shift 2 ;;
    *) usage ;;
  esac
done
[ $# -eq 1 ] || usage
case "$1" in
  run) command="bash tools/run.sh" ;;
  test) command="bash tools/test.sh" ;;
  *) usage ;;
esac

if [ "$(id -u)" -ne 0 ]; then
  echo "fresh_root.sh: must run as root (debootstrap, chroot and namespaces)" >&2
  exit 1
fi
for tool in debootstrap unshare git; do
  command -v "$tool" >/dev/null || { echo "fresh_root.sh: $tool not found" >&2; exit 1; }
done

repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
commit=$(git -C "$repo" rev-parse --verify "$rev^{commit}") || {
  echo "fresh_root.sh: $rev: not a commit of $repo" >&2
  exit 1
}
mirror=${CORVANEL_DEBIAN_MIRROR:-http://deb.debian.org/debian}
cache=${CORVANEL_FRESH_ROOT_CACHE:-/var/cache/corvanel-fresh-root}
base="$cache/bookworm.tar"

mkdir -p "$cache"
if [ ! -f "$base" ]; then
  echo "== making the bare Debian 12 root (once; kept in $base)"
  bare=$(mktemp -d "$cache/bare.XXXXXX")
  debootstrap bookworm "$bare" "$mirror"
  tar -C "$bare" --numeric-owner -cf "$base.part" .
  mv "$base.part" "$base"
  rm -rf "$bare"
fi

work=$(mktemp -d "${TMPDIR:-/var/tmp}/corvanel-fresh.XXXXXX")
cleanup() {
  if [ "$keep" -eq 1 ]; then
    echo "fresh_root.sh: the root stays in $work/root" >&2
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT
root="$work/root"
mkdir "$root"
tar -C "$root" --numeric-owner -xf "$base"
cp /etc/resolv.conf "$root/etc/resolv.conf"
git clone -q --no-local "$repo" "$root/root/corvanel"
git -C "$root/root/corvanel" checkout -q --detach "$commit"

packages_before=$(chroot "$root" dpkg-query -W -f='.\n' | wc -l)
disk_before=$(du -sxm "$root" | cut -f1)
log="$work/command.log"
echo "== $command at ${commit:0:12} in a fresh Debian 12 root"
start=$(date +%s.%N)
# A private mount namespace (nothing mounted here shows outside, and all of
# it goes with the namespace) and a process namespace whose first process
# is the command's shell: when it ends, the kernel ends every process left.
status=0
unshare --mount --pid --fork --kill-child --propagation private -- /bin/bash -c '
  set -e
  root=$1; shift
  mount -t proc proc "$root/proc"
  mount -t sysfs sys "$root/sys"
  mount --rbind /dev "$root/dev"
  mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
  mount -t tmpfs -o mode=1777 tmp "$root/tmp"
  exec chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    /bin/bash -c "cd /root/corvanel && $*"
' fresh-root "$root" "$command" > >(tee "$log") 2>&1 || status=$?
end=$(date +%s.%N)

packages_after=$(chroot "$root" dpkg-query -W -f='.\n' | wc -l)
disk_after=$(du -sxm "$root" | cut -f1)
fetched=$(grep -o 'Need to get [0-9.,]* [kMG]B' "$log" | awk '
  { v = $4; gsub(",", "", v); u = $5; mb += (u == "kB" ? v / 1000 : u == "GB" ? v * 1000 : v) }
  END { printf "%.0f", mb }')
echo "== fresh root: '$command' exited $status after $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.0f", b - a }') s"
apt_disk=$(grep -o 'After this operation, [0-9.,]* [kMG]B of additional' "$log" | awk '
  { v = $4; gsub(",", "", v); u = $5; mb += (u == "kB" ? v / 1000 : u == "GB" ? v * 1000 : v) }
  END { printf "%.0f", mb }')
echo "== packages installed: $((packages_after - packages_before)); fetched: ${fetched:-0} MB;" \
  "apt's disk: ${apt_disk:-0} MB; the root grew by $((disk_after - disk_before)) MB, the build included"
exit "$status"
