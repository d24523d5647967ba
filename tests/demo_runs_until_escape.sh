#!/usr/bin/env bash
# demo_runs_until_escape.sh COMMAND...: the demo (COMMAND, e.g. room_demo or wine
# room_demo.exe) under the virtual display reads all its files, reports frame times and ends
# with status 0 on Escape.
# With EXPECT_WINDOW_SIZE=WIDTHxHEIGHT set, its window must also have that size.
set -u
. "$(dirname "$0")/lib.sh"
need_x_display
out=$(mktemp)
trap 'demo_kill; rm -f "$out"' EXIT
demo_start "$out" "$@"

# Wait for two frame-time reports (the first second of frames plus one), a minute at most.
if ! demo_wait_for "$out" "$frame_report" 2 60; then
  fail "expected frame-time reports, got:"; cat "$out"; exit 1
fi
reports=$(demo_lines "$out" "$frame_report")

if [ -n "${EXPECT_WINDOW_SIZE:-}" ]; then
  # The drawing area is the window itself, or under Wine, which draws the frame and title bar
  # in the window when there is no window manager, the child window inside them.
  window=$(xdotool search --name '^Project$' 2>/dev/null | head -n 1)
  sizes=$( { xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: *//p'
             xwininfo -tree -id "$window" | sed -nE 's/^ +0x[0-9a-f]+ .*\)  ([0-9]+x[0-9]+)\+.*/\1/p'
           } 2>/dev/null | tr '\n' ' ')
  if [[ " $sizes" != *" $EXPECT_WINDOW_SIZE "* ]]; then
    fail "expected a $EXPECT_WINDOW_SIZE window, found: ${sizes:-none}"; cat "$out"; exit 1
  fi
  echo "a $EXPECT_WINDOW_SIZE window (window and children: $sizes)"
fi

send_key Escape
if ! demo_end 30; then
  fail "the demo did not end after Escape"; cat "$out"; exit 1
fi
check_status 0 "$demo_status" "expected exit status 0 after Escape, got $demo_status" ||
  { cat "$out"; exit 1; }
if error=$(gl_error_in "$out"); then
  fail "the demo printed a GL error: $error"; exit 1
fi
# Every model, texture and shader file was found.
if grep -E "Impossible to open|could not be opened|Failed to load|not found" "$out"; then
  fail "a file of the demo's data was not read"; exit 1
fi
grep -m 3 -E "$frame_report" "$out"
echo "ended with status 0 after Escape ($reports reports)"
