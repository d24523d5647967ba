#!/usr/bin/env bash
# Remakes the Windows references of the golden-image test: the tour frames that show snow,
# captured by the Windows capture tool under Wine at the full 1920 x 1080 (not shrunk, drawn
# off-screen), into tests/data/golden/windows/, recompressed by tools/recompress-png.sh. The
# snow is seeded with the C library's rand(), whose numbers differ on Windows, so those frames
# have references of their own there; the seconds below are the test's framesWithSnow
# (tests/golden_images_test.cpp). Run tools/test-windows.sh first (it builds build-windows/);
# look at the new images, and commit them with the change they follow.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=$(pwd)/build-windows
[ -x "$out/capture.exe" ] || { echo "no $out/capture.exe: run tools/test-windows.sh" >&2; exit 1; }
source tools/windows/wine-session.sh
wine_session "$out"

top=$(pwd)
golden=$top/tests/data/golden/windows
mkdir -p "$golden"
cd "$out"
for seconds in 15 27; do
  name=$(printf "tour-%02ds.png" "$seconds")
  # The tool prints the frame-time reports of the frames it steps; keep its last line.
  wine ./capture.exe --offscreen "$name" "$seconds" </dev/null | tail -n 1
  mv "$name" "$golden/$name"
  bash "$top/tools/recompress-png.sh" "$golden/$name"
done
