#!/usr/bin/env bash
# demo_runs_until_escape.sh COMMAND...: the demo (COMMAND, e.g. room_demo or wine
# room_demo.exe) under the virtual display reads all its files, reports frame times and ends
# with status 0 on Escape.
# With EXPECT_WINDOW_SIZE=WIDTHxHEIGHT set, its window must also have that size.
set -u
. "$(dirname "$0")/gl_errors.sh"
[ -n "${DISPLAY:-}" ] || { echo "needs an X display (run under xvfb-run)"; exit 1; }
# A report line; a Windows program's standard output ends its lines in CRLF.
report=$' ms/frame\r?$'
out=$(mktemp)
"$@" </dev/null >"$out" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; rm -f "$out"' EXIT

# Wait for two frame-time reports (the first second of frames plus one).
for _ in $(seq 1 120); do
  [ "$(grep -cE "$report" "$out")" -ge 2 ] && break
  kill -0 $pid 2>/dev/null || break
  sleep 0.5
done
reports=$(grep -cE "$report" "$out")
if [ "$reports" -lt 2 ]; then
  echo "expected frame-time reports, got:"; cat "$out"; exit 1
fi

if [ -n "${EXPECT_WINDOW_SIZE:-}" ]; then
  # The drawing area is the window itself, or under Wine, which draws the frame and title bar
  # in the window when there is no window manager, the child window inside them.
  window=$(xdotool search --name '^Project$' 2>/dev/null | head -n 1)
  sizes=$( { xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: *//p'
             xwininfo -tree -id "$window" | sed -nE 's/^ +0x[0-9a-f]+ .*\)  ([0-9]+x[0-9]+)\+.*/\1/p'
           } 2>/dev/null | tr '\n' ' ')
  if [[ " $sizes" != *" $EXPECT_WINDOW_SIZE "* ]]; then
    echo "expected a $EXPECT_WINDOW_SIZE window, found: ${sizes:-none}"; cat "$out"; exit 1
  fi
  echo "a $EXPECT_WINDOW_SIZE window (window and children: $sizes)"
fi

xdotool key Escape
for _ in $(seq 1 60); do
  kill -0 $pid 2>/dev/null || break
  sleep 0.5
done
if kill -0 $pid 2>/dev/null; then
  echo "the demo did not end after Escape"; cat "$out"; exit 1
fi
wait $pid
status=$?
if [ "$status" -ne 0 ]; then
  echo "expected exit status 0 after Escape, got $status"; cat "$out"; exit 1
fi
if error=$(gl_error_in "$out"); then
  echo "the demo printed a GL error: $error"; exit 1
fi
# Every model, texture and shader file was found.
if grep -E "Impossible to open|could not be opened|Failed to load|not found" "$out"; then
  echo "a file of the demo's data was not read"; exit 1
fi
grep -m 3 -E "$report" "$out"
echo "ended with status 0 after Escape ($reports reports)"
