#!/usr/bin/env bash
# Tries the README's two commands on Debian 13 (trixie) as a new user would: in a fresh
# Debian 13 root file system, on a fresh clone of this repository's HEAD, it runs
#   bash tools/test.sh                 (installs the packages, builds, runs every test)
#   env -u DISPLAY bash tools/demo.sh  (the demo under a virtual display: a video, a screenshot)
# or, given one, COMMAND instead (a shell command line, run in the clone).
#
# The root file system is made once with mmdebstrap from the Debian archive that the system's
# own apt sources name, and kept, untouched, in $DEBIAN13_CACHE (default
# /var/cache/room-demo/debian13) for later runs; each run works on a copy of it, so every run
# installs its packages as a new machine would (apt's downloaded packages are kept beside it,
# to spare the network). Needs root (chroot and mounts). Leaves the screenshot and the demo's
# log in build/debian13/.
# Usage: test-debian13.sh [COMMAND]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cache=${DEBIAN13_CACHE:-/var/cache/room-demo/debian13}
base=$cache/base
run=$cache/run
archives=$cache/apt-archives
started=$SECONDS
step() { echo "== Debian 13: $* ($((SECONDS - started)) s)"; }

[ "$(id -u)" -eq 0 ] || { echo "test-debian13.sh needs root (chroot, mounts)" >&2; exit 1; }
# shellcheck source=debian-archive.sh
. "$top/tools/debian-archive.sh"

if ! command -v mmdebstrap >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap \
    >/dev/null
fi
if [ ! -f "$base/.complete" ]; then
  archive=$(debian_archive)
  step "making a root file system from $archive into $base"
  rm -rf "$base"
  mkdir -p "$cache"
  mmdebstrap --quiet --variant=apt --mode=root trixie "$base" "deb $archive trixie main"
  touch "$base/.complete"
fi

unmount() {
  # Innermost first; lazily, so that a process still holding a mount does not stop the rest.
  local mount
  for mount in var/cache/apt/archives dev sys proc; do
    mountpoint -q "$run/$mount" && umount -R -l "$run/$mount"
  done
  return 0
}
# Removes the run's copy, never while anything is still mounted inside it (the host's /dev).
remove_run() {
  if grep -q " $run/" /proc/mounts; then
    echo "still mounted under $run: not removed" >&2
    return 1
  fi
  rm -rf "$run"
}
unmount
trap unmount EXIT

step "a fresh copy of the root file system and a clone of HEAD"
remove_run
cp -a "$base" "$run"
rm -f "$run/.complete"
cp /etc/resolv.conf "$run/etc/resolv.conf"
mkdir -p "$archives/partial"
mount --bind "$archives" "$run/var/cache/apt/archives"
mount -t proc proc "$run/proc"
mount --rbind /sys "$run/sys" && mount --make-rslave "$run/sys"
mount --rbind /dev "$run/dev" && mount --make-rslave "$run/dev"
git clone -q "$top" "$run/root/room-demo"

if [ $# -gt 0 ]; then
  command=$*
else
  command="bash tools/test.sh && env -u DISPLAY bash tools/demo.sh"
fi
step "$command"
status=0
chroot "$run" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  bash -c "cd /root/room-demo && $command" </dev/null || status=$?

mkdir -p "$top/build/debian13"
for file in demo-screenshot.png demo-run.log demo-tour.mp4; do
  [ -f "$run/root/room-demo/build/$file" ] && cp "$run/root/room-demo/build/$file" "$top/build/debian13/"
done
if [ $# -eq 0 ] && [ "$status" -eq 0 ]; then
  for file in demo-screenshot.png demo-tour.mp4; do
    [ -s "$top/build/debian13/$file" ] || { echo "the demo run left no build/$file" >&2; status=1; }
  done
fi
unmount
[ -n "${DEBIAN13_KEEP:-}" ] || remove_run
step "ended with status $status"
exit "$status"
