#!/usr/bin/env bash
# Records every GL call of a real demo run with apitrace and splits it into the parts that
# a refactoring must leave alone, so that two runs (before and after a change) compare with
# diff -r:
#   startup.txt   every call of the start-up and the first frame (up to its buffer swap), with
#                 its arguments (the first frame's clock reads the tour's start)
#   frames.txt    the distinct frames, each as its sequence of function names (argument values
#                 follow the clock), with no count (how many frames ran follows the machine)
#   shutdown.txt  every call after the last buffer swap, with its arguments
# Pointer values are replaced by PTR, and matrices sent to shaders by {...}: the first frame's
# camera has already moved by the time since its clock started. Runs the demo from build/ on
# the current display, or with none (DISPLAY unset) on a virtual display of its own:
#   bash tools/trace-demo.sh OUT_DIR [SECONDS [ARGS...]]
# SECONDS (default 18) covers the frames before and after the snow starts moving (13.7 s).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/lib.sh"
if [ -z "${DISPLAY:-}" ]; then
  status=0
  virtual_display bash "$here/trace-demo.sh" "$@" || status=$?
  exit "$status"
fi
out=$(mkdir -p "$1" && cd "$1" && pwd)
seconds=${2:-18}
shift $(($# < 2 ? $# : 2))
cd "$here/../build"

rm -f "$out/demo.trace"
demo_start "$out/demo.log" apitrace trace -o "$out/demo.trace" ./room_demo "$@"
trap demo_kill EXIT
sleep "$seconds"
send_key Escape
# Under apitrace the demo ends more slowly than alone: two minutes at most.
demo_end 120 || { echo "the demo did not end within two minutes of Escape; see $out/demo.log"; exit 1; }
[ "$demo_status" -eq 0 ] || { echo "the demo ended with status $demo_status; see $out/demo.log"; exit 1; }
trap - EXIT

apitrace dump --call-nos=no --color=never --multiline=no "$out/demo.trace" |
  sed -E 's/0x[0-9a-f]+/PTR/g; /^glUniformMatrix/s/value = \{[^}]*\}/value = {...}/' \
  >"$out/calls.txt"
awk -v out="$out" '
  # The window library clears and swaps once as it opens the window, before start-up.
  swaps < 2 { print > (out "/startup.txt"); if ($0 ~ /SwapBuffers\(/) swaps++; next }
  /SwapBuffers\(/ { if (frame != "") frames[frame] = 1; frame = ""; tail = ""; next }
  { name = $0; sub(/\(.*/, "", name); frame = frame name "\n"; tail = tail $0 "\n" }
  END {
    printf "%s", tail > (out "/shutdown.txt")
    n = 0; for (f in frames) list[++n] = f
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (list[j] < list[i]) { t = list[i]; list[i] = list[j]; list[j] = t }
    for (i = 1; i <= n; i++) printf "frame %d of %d kinds:\n%s\n", i, n, list[i] > (out "/frames.txt")
  }' "$out/calls.txt"
echo "$(grep -c . "$out/startup.txt") start-up calls, $(grep -c '^frame ' "$out/frames.txt") kinds of" \
     "frame, $(grep -c . "$out/shutdown.txt") shutdown calls: $out"
