#!/usr/bin/env bash
# demo_settings_panel.sh DEMO: the settings panel through real input (xdotool) on the virtual
# display, seen in the pictures F12 saves. The demo runs in a 1280x720 window in free look
# with the snow paused, so that its picture stands still; F2 shows the panel in the top right corner, and a click on its first
# check box ("shadow map") shows the shadow map in the lower left corner, and nothing else
# changes there or in the middle of the room; F2 hides it again, F4 turns wireframe on (most
# of the picture the clear colour), and Escape ends the run with status 0, with no GL error.
set -u
. "$(dirname "$0")/lib.sh"
demo=$1
[ -n "${DISPLAY:-}" ] || { echo "needs an X display (run under xvfb-run)"; exit 1; }
scratch=$(mktemp -d)
pid=0
trap '[ "$pid" -eq 0 ] || kill $pid 2>/dev/null; rm -rf "$scratch"' EXIT
failed=0

cd "$scratch" || exit 1
"$demo" --windowed 1280x720 --set tour.free-look=on --set snow.paused=on \
  </dev/null >out.log 2>&1 &
pid=$!
window=$(timeout 60 xdotool search --sync --name '^Project$' | head -n 1)
[ -n "$window" ] || { echo "FAILED: no window"; cat out.log; exit 1; }
sleep 4
# The demo's own picture of its window (F12, read back from GL), as $1.
picture() {
  sleep 3
  local saved
  saved=$(grep -c "^Saved screenshot: " out.log)
  xdotool key --window "$window" F12
  for _ in $(seq 100); do
    [ "$(grep -c "^Saved screenshot: " out.log)" -gt "$saved" ] && break
    sleep 0.1
  done
  local name
  name=$(grep "^Saved screenshot: " out.log | tail -n 1 | sed 's/^Saved screenshot: //')
  [ -f "$name" ] && mv "$name" "$1" || fail "F12 saved no picture for $1"
}
# The mean absolute difference of two pictures inside WxH+X+Y, 0 to 255.
difference() {
  convert "$1" -crop "$3" +repage a.crop.png && convert "$2" -crop "$3" +repage b.crop.png &&
    compare -metric MAE a.crop.png b.crop.png null: 2>&1 |
    sed -E 's/.*\((.*)\).*/\1/' | awk '{ printf "%d", $1 * 255 }'
}
corner=170x170+5+545   # inside the shadow map's corner: a quarter of 720 is 180
middle=300x200+400+300  # the room, away from the panel and the corner

picture before.png
xdotool key --window "$window" F2
picture panel.png
[ "$(difference before.png panel.png 330x300+940+15)" -gt 5 ] || fail "F2 showed no panel"
[ "$(difference before.png panel.png "$corner")" -eq 0 ] || fail "F2 changed the corner"
# The first check box: the panel's left edge (1280 - 340 - 10) plus its padding, below its
# title bar.
xdotool mousemove --window "$window" 947 46 click 1
picture clicked.png
[ "$(difference panel.png clicked.png "$corner")" -gt 20 ] ||
  fail "the click on 'shadow map' did not show the shadow map in the corner"
[ "$(difference panel.png clicked.png "$middle")" -eq 0 ] || fail "the click changed the room"
xdotool key --window "$window" F2
picture hidden.png
[ "$(difference clicked.png hidden.png 330x300+940+15)" -gt 5 ] || fail "F2 did not hide the panel"
xdotool key --window "$window" F4
picture wireframe.png
[ "$(difference hidden.png wireframe.png "$middle")" -gt 20 ] || fail "F4 did not draw wireframe"
xdotool key --window "$window" Escape
wait $pid
status=$?
pid=0
[ "$status" -eq 0 ] || fail "the demo ended with status $status"
error=$(gl_error_in out.log) && fail "GL error: $error"
[ "$failed" -eq 0 ] && echo "the panel: shown and hidden by F2, its check box changes the picture"
[ "$failed" -eq 0 ] || tail -5 out.log
exit "$failed"
