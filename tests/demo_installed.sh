#!/usr/bin/env bash
# demo_installed.sh BUILD_DIR: the demo as `cmake --install` lays it out, in a scratch prefix.
# Checks that the programs, the data, the documents (the licence, the copyright file, the
# changelog, the manual page and its link for the capture tool), the desktop entry (valid, by
# desktop-file-validate) and its 256x256 icon are where a Linux install puts them; that,
# started from another folder, the installed demo prints its version, runs a short benchmark
# and the installed capture tool renders a frame, both finding the data in ../share/room-demo;
# and that with the data gone the demo ends with status 1 and one line naming each place it
# looked. Needs a display.
set -u
. "$(dirname "$0")/lib.sh"
build=$1
prefix=$(mktemp -d)
away=$(mktemp -d)
trap 'rm -rf "$prefix" "$away"' EXIT

if ! cmake --install "$build" --prefix "$prefix" >"$away/install.log" 2>&1; then
  fail "cmake --install $build --prefix $prefix: $(tail -n 1 "$away/install.log")"
  exit 1
fi
for path in bin/room_demo bin/room-demo-capture share/room-demo/shader share/room-demo/objects \
            share/room-demo/texture share/doc/room-demo/README.md share/doc/room-demo/LICENSE \
            share/doc/room-demo/copyright share/doc/room-demo/changelog.Debian.gz \
            share/man/man6/room_demo.6.gz share/man/man6/room-demo-capture.6.gz \
            share/applications/room-demo.desktop share/icons/hicolor/256x256/apps/room-demo.png; do
  [ -e "$prefix/$path" ] || fail "the install has no $path"
done
entry=$prefix/share/applications/room-demo.desktop
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate room-demo.desktop: $report"
# The menu starts the demo as it starts by default: full screen.
grep -qx 'Exec=room_demo' "$entry" || fail "room-demo.desktop does not start plain room_demo"
icon_size=$(identify -format '%wx%h' "$prefix/share/icons/hicolor/256x256/apps/room-demo.png" 2>&1)
[ "$icon_size" = 256x256 ] || fail "the icon is $icon_size, not 256x256"

cd "$away" || exit 1
version=$("$prefix/bin/room_demo" --version </dev/null 2>&1)
[[ "$version" == "room_demo "* ]] || fail "installed room_demo --version printed '$version'"
timeout 300 "$prefix/bin/room_demo" --benchmark=3 --windowed 320x180 --csv run.csv \
  </dev/null >benchmark.log 2>&1
status=$?
[ "$status" -eq 0 ] || fail "installed room_demo --benchmark=3 ended with status $status: $(tail -n 3 benchmark.log)"
[ -s run.csv ] || fail "installed room_demo --benchmark=3 wrote no run.csv in the folder it started in"
timeout 300 "$prefix/bin/room-demo-capture" frame.png 1 160 90 </dev/null >capture.log 2>&1
status=$?
[ "$status" -eq 0 ] || fail "installed room-demo-capture ended with status $status: $(tail -n 3 capture.log)"
[ -s frame.png ] || fail "installed room-demo-capture wrote no frame.png in the folder it started in"
echo "installed: $version; a 3-frame benchmark and a captured frame from $away"

# Without the installed textures: one line naming the three places, in order, and status 1.
mv "$prefix/share/room-demo/texture" "$prefix/share/room-demo/texture-gone"
expected="$away has no shader/, objects/ and texture/; $prefix/bin has no shader/, objects/ and texture/; $prefix/share/room-demo has no texture/"
refusal_seconds=60 refused "with no installed textures the demo" 1 "$expected" \
  "$prefix/bin/room_demo" --windowed 320x180
echo "no installed textures: status $refusal_status, '$refusal_message'"
exit $failed
