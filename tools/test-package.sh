#!/usr/bin/env bash
# Tries the demo's packages as a user would install them, on this Debian machine, as root:
#   - the .deb: `apt-get install ./room-demo_*.deb` (apt pulls its Depends); as a normal user,
#     from their home folder, `room_demo --version`, then `room_demo --benchmark=30
#     --screenshot x.png` from PATH under a virtual display ends with status 0 and x.png is the
#     same file as the reference picture; `man room_demo` and `man room-demo-capture` find the
#     package's page, which has every option of the programs' --help (tests/manual_page.sh);
#     `apt-get purge room-demo` leaves none of the package's files behind;
#   - the .tar.gz: unpacked into /opt, the same run from its bin/ (put on PATH), then removed.
# The normal user is made for the run and removed after it.
# Usage: test-package.sh                       makes the packages with tools/package.sh and
#                                              compares with build/room_demo's picture
#                                              (tools/test.sh's build)
#        test-package.sh PACKAGE_DIR REFERENCE the packages in PACKAGE_DIR; REFERENCE is the
#                                              reference picture, or a build folder whose
#                                              room_demo renders it
# The reference is rendered the same way: `room_demo --benchmark=30 --screenshot` under the
# same virtual display, started from a folder without the data.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../tests/lib.sh
. "$top/tests/lib.sh"
started=$SECONDS
step() { echo "== package check: $* ($((SECONDS - started)) s)"; }
die() { echo "test-package.sh: $*" >&2; exit 1; }
trap 'echo "test-package.sh: line $LINENO failed: $BASH_COMMAND" >&2' ERR

[ "$(id -u)" -eq 0 ] || die "needs root (apt-get install and purge, a user of its own)"
if [ $# -eq 0 ]; then
  step "bash tools/package.sh"
  bash "$top/tools/package.sh"
  packages=$top/build-package reference=$top/build
elif [ $# -eq 2 ]; then
  packages=$(cd "$1" && pwd) reference=$(realpath "$2")
else
  die "usage: test-package.sh [PACKAGE_DIR REFERENCE]"
fi
deb=$(ls "$packages"/room-demo_*.deb 2>/dev/null | head -n 1)
tarball=$(ls "$packages"/room-demo-*.tar.gz 2>/dev/null | head -n 1)
[ -n "$deb" ] || die "no room-demo_*.deb in $packages"
[ -n "$tarball" ] || die "no room-demo-*.tar.gz in $packages"
if dpkg-query -W -f='${Status}' room-demo 2>/dev/null | grep -q 'install ok installed'; then
  die "room-demo is installed on this machine already: purge it first"
fi
user=room-demo-check
work=$(mktemp -d)
chmod 755 "$work"
opt_dir=""
cleanup() {
  if dpkg-query -W -f='${Status}' room-demo 2>/dev/null | grep -q installed; then
    apt-get purge -y -qq room-demo >/dev/null 2>&1 || true
  fi
  [ -z "$opt_dir" ] || rm -rf "$opt_dir"
  if id "$user" >/dev/null 2>&1; then
    # xvfb-run (virtual_display) stops its X server without waiting for it to end, and
    # userdel refuses a user with a process left: the last ones are given a few seconds, then
    # ended.
    local uid
    uid=$(id -u "$user")
    for _ in $(seq 1 50); do
      user_processes "$uid" | grep -q . || break
      sleep 0.2
    done
    user_processes "$uid" | xargs -r kill -KILL 2>/dev/null || true
    userdel -r "$user" >/dev/null 2>&1 ||
      { echo "test-package.sh: the user $user could not be removed (userdel: $?)" >&2; exit 1; }
  fi
  rm -rf "$work"
}
# The processes of user id $1, by /proc (a bare root file system has no pgrep).
user_processes() {
  local status
  for status in /proc/[0-9]*/status; do
    awk -v uid="$1" '$1 == "Uid:" && $2 == uid { found = 1 } END { exit !found }' "$status" \
      2>/dev/null && basename "$(dirname "$status")"
  done
}
trap cleanup EXIT
id "$user" >/dev/null 2>&1 && die "a user $user exists already: remove it first"
useradd --create-home --shell /bin/bash "$user"
home=$(getent passwd "$user" | cut -d: -f6)

# as_user COMMAND: a login shell of the user in their home folder, standard input closed.
# There the virtual display is started by virtual_display's words (the user's shell has not
# the library's functions).
as_user() { su - "$user" -c "cd && $1" </dev/null; }

if [ -d "$reference" ]; then
  bash "$top/tools/install-deps.sh" --check-package
  step "the reference picture: $reference/room_demo --benchmark=30 --screenshot"
  [ -x "$reference/room_demo" ] || die "no room_demo in $reference (run tools/test.sh first)"
  (cd "$work" && virtual_display "$reference/room_demo" --benchmark=30 --screenshot reference.png \
     </dev/null >reference.log 2>&1) ||
    die "the build tree's room_demo --benchmark=30 failed: $(tail -n 2 "$work/reference.log")"
  reference=$work/reference.png
fi
[ -s "$reference" ] || die "no reference picture $reference"

failures=()
# run_installed WHAT PATH_PREFIX: the installed demo from PATH as the user, from their home.
run_installed() {
  local what=$1 path_prefix=$2 found version
  local path="PATH=${path_prefix:+$path_prefix:}\$PATH"
  found=$(as_user "$path; command -v room_demo") || found=""
  echo "$what: room_demo on PATH is ${found:-nothing}"
  [ -n "$found" ] || { failures+=("$what: room_demo is not on PATH"); return; }
  version=$(as_user "$path; room_demo --version" 2>&1) || failures+=("$what: room_demo --version failed: $version")
  echo "$what: $version"
  rm -f "$home/x.png" "$home/benchmark.csv"
  if ! as_user "$path; ${virtual_display_command[*]@Q} room_demo --benchmark=30 --screenshot x.png" \
       >"$work/$what.log" 2>&1; then
    failures+=("$what: room_demo --benchmark=30 failed: $(tail -n 2 "$work/$what.log" | tr '\n' ' ')")
    return
  fi
  # The figures from the run's CSV (benchmark.csv, the default, in the home folder).
  benchmark_summary "$home/benchmark.csv" | sed "s/^/$what: /" || true
  if [ ! -s "$home/x.png" ]; then
    failures+=("$what: the run left no x.png in the home folder")
  elif cmp -s "$home/x.png" "$reference"; then
    echo "$what: x.png is the same file as the build tree's picture"
  else
    cp "$home/x.png" "$packages/$what-x.png"
    failures+=("$what: x.png differs from the build tree's picture (kept as $packages/$what-x.png)")
  fi
}

step "apt-get install ./$(basename "$deb")"
before=$(dpkg-query -W -f='${Package}\n' | sort)
cp "$deb" "$work/"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  "$work/$(basename "$deb")" >"$work/apt.log" 2>&1 ||
  die "apt-get install ./$(basename "$deb") failed: $(tail -n 3 "$work/apt.log")"
pulled=$(comm -13 <(echo "$before") <(dpkg-query -W -f='${Package}\n' | sort) | grep -vx room-demo || true)
echo "Depends: $(dpkg-query -W -f='${Depends}' room-demo)"
echo "apt pulled $(echo "$pulled" | grep -c . || true) packages with it: $(echo $pulled)"
# The virtual display only now, so that what the package needs (Mesa's driver among it) comes
# with the package's own Depends.
bash "$top/tools/install-deps.sh" --check-package
run_installed deb ""
step "man room_demo"
for name in room_demo room-demo-capture; do
  found=$(as_user "man -w $name" 2>&1) || found=""
  if [ "$found" = /usr/share/man/man6/room_demo.6.gz ]; then
    echo "man -w $name: $found"
  else
    failures+=("man -w $name gives '$found', not the package's /usr/share/man/man6/room_demo.6.gz")
  fi
done
check=$(bash "$top/tests/manual_page.sh" /usr/share/man/man6/room_demo.6.gz /usr/bin/room_demo \
        /usr/bin/room-demo-capture 2>&1) || failures+=("the installed manual page: $check")
echo "$check"

step "apt-get purge room-demo"
dpkg-query -L room-demo >"$work/files"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq room-demo >/dev/null 2>&1 ||
  failures+=("apt-get purge room-demo failed")
left=()
while read -r file; do
  # Folders the system shares (/usr/bin, /usr/share/applications) stay; the package's own go.
  [ -d "$file" ] && [ "$file" != /usr/share/room-demo ] && [ "$file" != /usr/share/doc/room-demo ] &&
    continue
  [ -e "$file" ] && left+=("$file")
done <"$work/files"
if [ ${#left[@]} -ne 0 ]; then
  failures+=("the purge left ${#left[@]} files of the package: ${left[*]:0:5}")
elif dpkg-query -W -f='${Status}' room-demo 2>/dev/null | grep -q 'installed'; then
  failures+=("room-demo is still known to dpkg after the purge")
else
  echo "purge: none of the package's $(grep -c . "$work/files") paths is left"
fi

step "tar -xzf $(basename "$tarball") -C /opt"
top_dir=$(tar -tzf "$tarball" | awk -F/ 'NR == 1 { print $1 }')
opt_dir=/opt/$top_dir
[ ! -e "$opt_dir" ] || die "$opt_dir exists already"
tar -xzf "$tarball" -C /opt
run_installed tarball "$opt_dir/bin"
rm -rf "$opt_dir"
[ ! -e "$opt_dir" ] || failures+=("$opt_dir could not be removed")

step "done"
if [ ${#failures[@]} -ne 0 ]; then
  printf 'package check FAILED: %s\n' "${failures[@]}" >&2
  exit 1
fi
echo "package check passed: $(basename "$deb") and $(basename "$tarball")"
