#!/usr/bin/env bash
# demo_keys.sh EMULATOR CAPTURE DEMO [RESIZER]: the demo's keys through real key events
# (xdotool) on the virtual display. DEMO (room_demo, or room_demo.exe with EMULATOR wine;
# EMULATOR is empty for a native build) runs full screen at 1920x1080 in a scratch folder,
# where F12 saves its pictures; CAPTURE, the capture tool, gives the tour's first frame.
# RESIZER (resize_window.exe under Wine, which ignores a resize made from the X side) resizes
# the window instead of xdotool.
#   - P pauses: two pictures a second apart are equal;
#   - F12's picture equals the X server's copy of the window (what the window shows), where
#     the server holds one;
#   - F1 changes only the pixels inside the overlay's corner;
#   - R (while paused) brings back the tour's first view: the capture tool's frame at 0 s;
#   - a window resized from 640x480 to 800x600 is drawn whole;
#   - F11 switches it to full screen (1920x1080) and back to its 800x600 window.
# Every run ends with status 0 after Escape.
set -u
. "$(dirname "$0")/gl_errors.sh"
[ -n "${DISPLAY:-}" ] || { echo "needs an X display (run under xvfb-run)"; exit 1; }
emulator=(${1:+$1})
capture=("${emulator[@]}" "$2")
demo=("${emulator[@]}" "$3")
resizer=${4:-}
scratch=$(mktemp -d)
trap 'kill $pid 2>/dev/null; rm -rf "$scratch"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }
pid=0
out=$scratch/out.log

# start ARGS...: the demo in the scratch folder; waits for its first frame-time report.
start() {
  (cd "$scratch" && exec "$@" </dev/null >"$out" 2>&1) &
  pid=$!
  for _ in $(seq 1 120); do
    grep -qE $' ms/frame\r?$' "$out" && return 0
    kill -0 $pid 2>/dev/null || break
    sleep 0.5
  done
  echo "the demo did not start:"; cat "$out"; exit 1
}

# key KEY...: presses the keys (the demo's window has the focus), then gives it a few frames.
key() {
  xdotool key "$@"
  sleep 1.5
}

# screenshot: presses F12 and prints the path of the picture it saved.
screenshot() {
  local before
  before=$(grep -c 'Saved screenshot: ' "$out")
  key F12
  for _ in $(seq 1 60); do
    [ "$(grep -c 'Saved screenshot: ' "$out")" -gt "$before" ] && break
    sleep 0.5
  done
  local name
  name=$(grep 'Saved screenshot: ' "$out" | tail -n 1 | tr -d '\r' | sed 's/.*[\\/]//')
  [ -n "$name" ] && [ -e "$scratch/$name" ] || { echo "no screenshot:" >&2; cat "$out" >&2; return 1; }
  echo "$scratch/$name"
}

# differing A B: the number of pixels that differ between two pictures.
differing() { compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1; }

stop() {
  xdotool key Escape
  wait $pid
  local status=$?
  [ "$status" -eq 0 ] || fail "the demo ended with status $status"
  local error
  if error=$(gl_error_in "$out"); then fail "the demo printed a GL error: $error"; fi
}

# ---- Full screen: pause, F12, the overlay, restart ----
start "${demo[@]}"
key p
grep -q 'Paused' "$out" || fail "P did not pause"
a=$(screenshot) || exit 1
sleep 1
b=$(screenshot) || exit 1
[ "$(differing "$a" "$b")" = 0 ] || fail "two pictures a second apart while paused differ"
echo "paused: $(identify -format '%wx%h' "$a") pictures a second apart are equal"

# The X server's copy of the window is what it shows, where the driver presents through the
# server (llvmpipe, Wine); zink presents past it, and the copy is blank: the R case below still
# compares F12 with the capture tool's resolved frame.
window=$(xdotool search --name '^Project$' | head -n 1)
import -window "$window" "$scratch/shown.png"
if [ "$(identify -format '%k' "$scratch/shown.png")" -lt 16 ]; then
  echo "F12: the X server holds no picture of this driver's window; not compared with it"
elif [ "$(differing "$a" "$scratch/shown.png")" = 0 ]; then
  echo "F12's picture equals the window's"
else
  fail "F12's picture differs from the window's ($(differing "$a" "$scratch/shown.png") pixels)"
fi

key F1
c=$(screenshot) || exit 1
changed=$(compare "$a" "$c" -compose src -highlight-color white -lowlight-color black miff:- |
          convert - -trim -format '%w %h %X %Y' info: 2>/dev/null | tr -d '+')
read -r width height x y <<<"$changed"
echo "F1: the pixels that changed span ${width}x${height} at $x,$y"
if [ "$(differing "$a" "$c")" = 0 ]; then
  fail "F1 changed nothing"
elif [ $((x + width)) -gt 640 ] || [ $((y + height)) -gt 540 ]; then
  fail "F1 changed pixels outside the overlay's corner"
fi
key F1
d=$(screenshot) || exit 1
[ "$(differing "$a" "$d")" = 0 ] || fail "F1 again did not hide the overlay"

key r
e=$(screenshot) || exit 1
"${capture[@]}" "$scratch/first.png" 0 >/dev/null 2>&1 || fail "the capture tool failed"
[ "$(differing "$e" "$scratch/first.png")" = 0 ] ||
  fail "after R the picture is not the tour's first ($(differing "$e" "$scratch/first.png") pixels differ)"
echo "R: the tour's first view"
stop

# ---- A resized window ----
start "${demo[@]}" --windowed 640x480
if [ -n "$resizer" ]; then
  "${emulator[@]}" "$resizer" 800 600 || fail "the window could not be resized"
else
  xdotool windowsize "$(xdotool search --name '^Project$' | head -n 1)" 800 600
fi
sleep 2
f=$(screenshot) || exit 1
size=$(identify -format '%wx%h' "$f")
[ "$size" = 800x600 ] || fail "the resized window's picture is $size"
# The clear colour (0, 0, 102) shows where nothing was drawn.
clear=$(convert "$f" -fill black +opaque 'rgb(0,0,102)' -fill white -opaque 'rgb(0,0,102)' \
          -format '%[fx:mean]' info:)
awk -v c="$clear" 'BEGIN { exit !(c < 0.001) }' || fail "$clear of the resized window is undrawn"
echo "resized to $size: drawn whole (clear colour on a share of $clear)"

# F11: full screen at 1920x1080, then the window again at the size it had.
for expected in 1920x1080 800x600; do
  key F11
  sleep 1
  g=$(screenshot) || exit 1
  size=$(identify -format '%wx%h' "$g")
  [ "$size" = "$expected" ] || fail "after F11 the picture is $size, not $expected"
done
echo "F11: full screen and back"
stop
exit $failed
