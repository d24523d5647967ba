#!/usr/bin/env bash
# Tries the README's two commands on Debian 13 (trixie) as a new user would: in a fresh
# Debian 13 root file system, a user who is not root but may use sudo (NOPASSWD, since the
# commands run without a terminal) runs, on a fresh clone of this repository's HEAD in their
# home folder,
#   env -u DISPLAY bash tools/demo.sh  (installs what the demo needs, and nothing of the
#                                       tests' nor a virtual display; the tour drawn headless
#                                       into an H.264 video, checked with ffprobe, and a
#                                       screenshot); the packages it installed are listed
#   bash tools/test.sh                 (installs the rest, builds, runs every test)
#   bash tools/package.sh              (the packages, .deb and .tar.gz), and renders the
#                                      reference picture with the build tree's room_demo
#                                      --benchmark=30 --screenshot from the home folder
# then, in a second fresh copy of the root file system, runs tools/test-package.sh on those
# packages (apt installs the .deb and pulls its Depends; a normal user runs the demo from
# PATH, from their home folder, and its picture must be the reference; the purge must leave
# nothing; the same for the tarball in /opt);
# or, given one, COMMAND instead (a shell command line, run as root in a clone in /root).
#
# The root file system is made once with mmdebstrap from the Debian archive that the system's
# own apt sources name, and kept, untouched, in $DEBIAN13_CACHE (default
# /var/cache/room-demo/debian13) for later runs; each run works on a copy of it, so every run
# installs its packages as a new machine would (apt's downloaded packages are kept beside it,
# to spare the network). Needs root (chroot and mounts). Leaves the screenshot and the tour's
# video in build/debian13/, and the packages in build/debian13/packages/.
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

bash "$top/tools/install-deps.sh" --debian13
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

# A fresh copy of the root file system in $run, with the host's devices and apt's cache.
fresh_root() {
  remove_run
  cp -a "$base" "$run"
  rm -f "$run/.complete"
  cp /etc/resolv.conf "$run/etc/resolv.conf"
  mkdir -p "$archives/partial"
  mount --bind "$archives" "$run/var/cache/apt/archives"
  mount -t proc proc "$run/proc"
  mount --rbind /sys "$run/sys" && mount --make-rslave "$run/sys"
  mount --rbind /dev "$run/dev" && mount --make-rslave "$run/dev"
}
step "a fresh copy of the root file system and a clone of HEAD"
fresh_root

in_root() {
  chroot "$run" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin bash -c "$1" </dev/null
}
status=0
if [ $# -gt 0 ]; then
  clone=/root/room-demo
  git clone -q "$top" "$run$clone"
  step "$*"
  in_root "cd $clone && $*" || status=$?
else
  clone=/home/tester/room-demo
  step "a user with sudo, tester"
  in_root "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
             --no-install-recommends sudo passwd >/dev/null &&
           useradd --create-home --groups sudo tester &&
           { grep -qw \"\$(cat /proc/sys/kernel/hostname)\" /etc/hosts ||
               echo \"127.0.1.1 \$(cat /proc/sys/kernel/hostname)\" >>/etc/hosts; } &&
           echo 'tester ALL=(ALL:ALL) NOPASSWD: ALL' >/etc/sudoers.d/tester"
  git clone -q "$top" "$run$clone"
  in_root "chown -R tester: $clone"
  installed="dpkg-query -W -f='\${Package} \${Status}\n' | awk '/ installed\$/ { print \$1 }' | sort"
  in_root "$installed" >"$cache/packages-before"
  step "as tester: env -u DISPLAY bash tools/demo.sh"
  in_root "su - tester -c 'cd room-demo && env -u DISPLAY bash tools/demo.sh'" || status=$?
  in_root "$installed" >"$cache/packages-after"
  new=$(comm -13 "$cache/packages-before" "$cache/packages-after")
  echo "tools/demo.sh installed $(echo "$new" | grep -c .) packages: $(echo $new)"
  # Nothing of the tests', the benchmarks' or the fuzzers' is the demo's to install.
  # Without a display the demo draws headless: no virtual display server either.
  test_only=$(echo "$new" | grep -E -x 'libgtest-dev|libbenchmark-dev|clang(-[0-9]+)?|libclang-rt-.*|glslang-tools|imagemagick|libtinyobjloader-dev|libmeshoptimizer-dev|sway|xvfb|xauth|xdotool' || true)
  if [ -n "$test_only" ]; then
    echo "tools/demo.sh installed packages only the tests need: $(echo $test_only)" >&2
    status=1
  fi
  # The tour's video: H.264, 1280x720, every frame of the 30 s at 30 frames a second.
  if [ "$status" -eq 0 ]; then
    video=$(in_root "ffprobe -v error -count_frames -select_streams v:0 -show_entries \
                       stream=codec_name,width,height,r_frame_rate,nb_read_frames -of csv=p=0 \
                       $clone/build/demo-tour.mp4" || true)
    echo "build/demo-tour.mp4: $video"
    [ "$video" = "h264,1280,720,30/1,900" ] ||
      { echo "the tour's video is not H.264, 1280x720, 900 frames at 30/s: '$video'" >&2; status=1; }
  fi
  if [ "$status" -eq 0 ]; then
    step "as tester: bash tools/test.sh"
    in_root "su - tester -c 'cd room-demo && bash tools/test.sh'" || status=$?
  fi
  packages=$top/build/debian13/packages
  rm -rf "$packages"
  if [ "$status" -eq 0 ]; then
    step "as tester: bash tools/package.sh"
    in_root "su - tester -c 'cd room-demo && bash tools/package.sh'" || status=$?
  fi
  if [ "$status" -eq 0 ]; then
    step "as tester, from the home folder: the build tree's room_demo --benchmark=30 --screenshot"
    # The virtual display as the clone's tests/lib.sh starts it (through bash: tester's login
    # shell may be sh).
    in_root "su - tester -c 'bash -c \". room-demo/tests/lib.sh &&
               virtual_display room-demo/build/room_demo --benchmark=30 --screenshot reference.png\" \
               >reference.log 2>&1'" ||
      { status=$?; echo "the build tree's benchmark failed: $(tail -n 3 "$run/home/tester/reference.log")" >&2; }
  fi
  if [ "$status" -eq 0 ]; then
    mkdir -p "$packages"
    cp "$run$clone"/build-package/room-demo_*.deb "$run$clone"/build-package/room-demo-*.tar.gz \
       "$run/home/tester/reference.png" "$packages/"
  fi
fi

mkdir -p "$top/build/debian13"
for file in demo-screenshot.png demo-tour.mp4; do
  [ -f "$run$clone/build/$file" ] && cp "$run$clone/build/$file" "$top/build/debian13/"
done
if [ $# -eq 0 ] && [ "$status" -eq 0 ]; then
  for file in demo-screenshot.png demo-tour.mp4; do
    [ -s "$top/build/debian13/$file" ] || { echo "the demo run left no build/$file" >&2; status=1; }
  done
fi
# The packages on a Debian 13 that has none of the build's packages: apt pulls what the .deb
# depends on.
if [ $# -eq 0 ] && [ "$status" -eq 0 ]; then
  unmount
  step "a second fresh copy of the root file system: the packages installed as a user would"
  fresh_root
  git clone -q "$top" "$run/root/room-demo"
  cp -r "$packages" "$run/root/packages"
  in_root "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
             --no-install-recommends passwd >/dev/null &&
           cd /root/room-demo && bash tools/test-package.sh /root/packages /root/packages/reference.png" ||
    status=$?
  for file in "$run"/root/packages/*-x.png; do
    [ -f "$file" ] && cp "$file" "$packages/"
  done
fi

unmount
[ -n "${DEBIAN13_KEEP:-}" ] || remove_run
step "ended with status $status"
exit "$status"
