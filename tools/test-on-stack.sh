#!/usr/bin/env bash
# Proves the demo on a second OpenGL implementation (default zink; see tools/gl-stack.sh for
# the others), with the build tools/test.sh made in build/:
#   1. the whole test suite under that implementation;
#   2. the demo for DEMO_SECONDS (default 25) seconds under it, which must report frame
#      times, print no debug message of type Error and end with status 0 after Escape;
#   3. the tour's frame at 15 s, captured at 1920x1080 under the system's llvmpipe and
#      under the stack, may differ in at most 0.1% of its pixels by more than 5/255.
# Usage: test-on-stack.sh [STACK]
set -euo pipefail
cd "$(dirname "$0")/.."
. tests/lib.sh
stack=${1:-zink}
seconds=${DEMO_SECONDS:-25}
[ -x build/room_demo ] || { echo "build/ has no demo: run tools/test.sh first" >&2; exit 1; }

bash tools/gl-stack.sh prepare
echo "== $stack: $(virtual_display bash tools/gl-stack.sh "$stack" glxinfo -B |
  grep -E 'renderer string|core profile version string' | sed 's/^.*string: //' | paste -sd ' ' -)"

echo "== The test suite on $stack"
virtual_display bash tools/gl-stack.sh "$stack" \
  ctest --test-dir build --output-on-failure --timeout 900 -j "$(nproc)" </dev/null

echo "== The demo on $stack for $seconds seconds"
status=0
virtual_display bash tools/gl-stack.sh "$stack" bash tools/run-headless.sh "$seconds" build ||
  status=$?
log=build/demo-run-$stack.log
cp build/demo-run.log "$log"
errors=$(gl_error_count "$log")
reports=$(demo_lines "$log" "$frame_report")
echo "$reports frame-time reports, $errors debug messages of type Error (log: $log)"
[ "$status" -eq 0 ] || { echo "the demo ended with status $status on $stack"; exit 1; }
[ "$errors" -eq 0 ] || { grep -B 3 -A 3 'Type: Error' "$log" | head -n 40; exit 1; }
[ "$reports" -ge 1 ] || { echo "the demo reported no frame time on $stack"; exit 1; }

echo "== The 15 s frame at 1920x1080 on llvmpipe and on $stack"
shots=build/stack-frames
mkdir -p "$shots"
for s in llvmpipe "$stack"; do
  (cd build && virtual_display bash ../tools/gl-stack.sh "$s" \
     ./capture "stack-frames/tour-15s-$s.png" 15 </dev/null | tail -n 1)
done
# The largest channel difference of each pixel, then the pixels where it exceeds 5/255, at
# the frames' full size.
read -r differing _ < <(frames_differ --full "$shots/tour-15s-llvmpipe.png" \
  "$shots/tour-15s-$stack.png" "$shots")
echo "$differing of 2073600 pixels differ by more than 5/255"
frames_within_tolerance "$differing" 2073600 || { echo "more than 0.1% of the pixels differ"; exit 1; }
echo "== All checks passed on $stack"
