#!/usr/bin/env bash
# demo_keys.sh EMULATOR CAPTURE DEMO [RESIZER]: the demo's keys through real key events
# (xdotool) on the virtual display. DEMO (room_demo, or room_demo.exe with EMULATOR wine;
# EMULATOR is empty for a native build) runs full screen at 1920x1080 in a scratch folder,
# where F12 saves its pictures; CAPTURE, the capture tool, gives the tour's first frame.
# RESIZER (resize_window.exe under Wine, which ignores a resize made from the X side) resizes
# the window instead of xdotool.
#   - P pauses: two pictures a second apart are equal;
#   - F12's picture equals the X server's copy of the window (what the window shows); a blank
#     copy fails, but for zink, which presents past the X server;
#   - F1 changes only the pixels inside the overlay's corner;
#   - R (while paused) brings back the tour's first view: the capture tool's frame at 0 s;
#   - a window resized from 640x480 to 800x600 is drawn whole;
#   - F11 switches it to full screen (1920x1080) and back to its 800x600 window.
# Every run ends with status 0 after Escape.
#
# DEMO_KEYS_WINDOW_SYSTEM=wayland runs the same checks on a Wayland compositor, sway, under
# tests/wayland_session.sh: the keys come from the virtual-keyboard client WAYLAND_KEYS
# (tests/wayland_keys.c), the window is resized with swaymsg, and the picture the compositor
# shows is taken with grim. There the output's scale is WAYLAND_SCALE (default 1), by which the
# window's pictures grow (not the full-screen one: the output has 1920x1080 pixels at any
# scale), and the 640x480 window's first picture is checked too. DEMO_KEYS_PARTS chooses the
# parts to run: "full-screen window" (default), or either alone. A run fails when the demo
# prints a GL debug message of type error.
set -u
. "$(dirname "$0")/lib.sh"
window_system=${DEMO_KEYS_WINDOW_SYSTEM:-x11}
parts=" ${DEMO_KEYS_PARTS:-full-screen window} "
emulator=(${1:+$1})
capture=("${emulator[@]}" "$2")
demo=("${emulator[@]}" "$3")
resizer=${4:-}
resized=(800 600)  # the size the window is given, from 640x480
scratch=$(mktemp -d)
trap 'demo_kill; key_client_stop; rm -rf "$scratch"' EXIT
out=$scratch/out.log

# What differs between the window systems: sending keys (send_key: xdotool, or the Wayland key
# client once started), resizing the window, and taking the picture the window shows (into a
# file; false where there is none to take).
case $window_system in
  x11)
    need_x_display
    scale=1
    demo_options=()
    resize_window() {
      if [ -n "$resizer" ]; then
        "${emulator[@]}" "$resizer" "$1" "$2"
      else
        xdotool windowsize "$(xdotool search --name '^Project$' | head -n 1)" "$1" "$2"
      fi
    }
    shown_picture() { import -window "$(xdotool search --name '^Project$' | head -n 1)" "$1"; }
    ;;
  wayland)
    [ -n "${WAYLAND_DISPLAY:-}" ] && [ -n "${SWAYSOCK:-}" ] ||
      { echo "needs a sway session (run under tests/wayland_session.sh)"; exit 1; }
    [ -x "${WAYLAND_KEYS:-}" ] ||
      { echo "WAYLAND_KEYS names no key client: '${WAYLAND_KEYS:-}'"; exit 1; }
    need_tools swaymsg grim
    scale=${WAYLAND_SCALE:-1}
    demo_options=(--window-system wayland)
    # The output's 1920x1080 pixels are 960x540 of the window's units at scale 2, and sway
    # keeps a floating window inside the output: there the window is resized to 900x500.
    [ "$scale" -eq 1 ] || resized=(900 500)
    # One keyboard for the whole run: the client reads key names and answers each line.
    key_client_start "$WAYLAND_KEYS" || exit 1
    resize_window() { swaymsg -q "[title=\"^Project\$\"] resize set $1 $2"; }
    shown_picture() { grim -o HEADLESS-1 "$1"; }
    ;;
  *)
    echo "DEMO_KEYS_WINDOW_SYSTEM is x11 or wayland, not '$window_system'"; exit 1
    ;;
esac

# start ARGS...: the demo in the scratch folder; waits (a minute at most) for its first
# frame-time report.
start() {
  demo_start -C "$scratch" "$out" "$@" "${demo_options[@]}"
  demo_wait_for "$out" "$frame_report" 1 60 && return 0
  fail "the demo did not start:"; cat "$out"; exit 1
}

# key_reported KEY LINE: presses KEY and waits (30 s at most) until the demo prints LINE (an
# extended regular expression) once more than before; the demo prints it in the frame that
# takes the key.
key_reported() {
  local before
  before=$(demo_lines "$out" "$2")
  send_key "$1"
  demo_wait_for "$out" "$2" $((before + 1)) 30 && return 0
  fail "$1: the demo did not print '$2'"
  return 1
}

# screenshot: presses F12 and prints the path of the picture it saved. Keys pressed before it
# have been taken by then: the demo takes keys in the order they come, each in the frame that
# follows it.
screenshot() {
  key_reported F12 'Saved screenshot: ' >&2 || { cat "$out" >&2; return 1; }
  local name
  name=$(grep 'Saved screenshot: ' "$out" | tail -n 1 | tr -d '\r' | sed 's/.*[\\/]//')
  [ -n "$name" ] && [ -e "$scratch/$name" ] || { echo "no screenshot:" >&2; cat "$out" >&2; return 1; }
  echo "$scratch/$name"
}

# screenshot_of_size SIZE: pictures (F12) until one has SIZE (WIDTHxHEIGHT), 10 s at most, as
# the window system takes a while to give the window its new size; prints the last one's path.
screenshot_of_size() {
  local picture
  for _ in $(seq 1 20); do
    picture=$(screenshot) || return 1
    [ "$(identify -format '%wx%h' "$picture")" = "$1" ] && break
    sleep 0.5
  done
  echo "$picture"
}

# differing A B: the number of pixels that differ between two pictures.
differing() { compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1; }

# stop: Escape, then the demo's end (a minute at most: an Escape that never arrives must not
# leave the test waiting), its status and its debug messages.
stop() {
  send_key Escape
  demo_end 60 || fail "the demo did not end within a minute of Escape"
  check_status 0 "$demo_status" "the demo ended with status $demo_status"
  local error
  if error=$(gl_error_in "$out"); then fail "the demo printed a GL error: $error"; fi
}

# undrawn FILE: the share of the picture in the clear colour (0, 0, 102), which shows where
# nothing was drawn.
undrawn() {
  convert "$1" -fill black +opaque 'rgb(0,0,102)' -fill white -opaque 'rgb(0,0,102)' \
    -format '%[fx:mean]' info:
}

# ---- Full screen: pause, F12, the overlay, restart ----
if [[ "$parts" == *" full-screen "* ]]; then
  start "${demo[@]}"
  key_reported p 'Paused \(P resumes\)' || fail "P did not pause"
  a=$(screenshot) || exit 1
  sleep 1
  b=$(screenshot) || exit 1
  [ "$(differing "$a" "$b")" = 0 ] || fail "two pictures a second apart while paused differ"
  echo "paused: $(identify -format '%wx%h' "$a") pictures a second apart are equal"

  # The window system's copy of the window is what it shows, where the driver presents through
  # the server (llvmpipe, Wine; on Wayland the compositor's output, which the full-screen window
  # fills); zink presents past the X server, and the copy is blank: the R case below still
  # compares F12 with the capture tool's resolved frame.
  # Only zink (chosen by tools/gl-stack.sh through GALLIUM_DRIVER) is let off; elsewhere a
  # blank or near-blank copy is a window that shows nothing, and fails.
  shown_picture "$scratch/shown.png" || fail "no picture of what the window shows"
  shown_colours=$(identify -format '%k' "$scratch/shown.png")
  if [ "${shown_colours:-0}" -lt 16 ] && [ "$window_system" = x11 ] &&
     [ "${GALLIUM_DRIVER:-}" = zink ]; then
    echo "F12: zink presents past the X server, which holds no picture of the window" \
      "($shown_colours colours); not compared with it"
  elif [ "${shown_colours:-0}" -lt 16 ]; then
    fail "the window shows $shown_colours colours: blank, not the room F12 saved"
  elif [ "$(differing "$a" "$scratch/shown.png")" = 0 ]; then
    echo "F12's picture equals the window's"
  else
    fail "F12's picture differs from the window's ($(differing "$a" "$scratch/shown.png") pixels)"
  fi

  # The overlay shows from the frame after the key on: pictures until one differs.
  send_key F1
  for _ in $(seq 1 10); do
    c=$(screenshot) || exit 1
    [ "$(differing "$a" "$c")" = 0 ] || break
    sleep 0.5
  done
  changed=$(compare "$a" "$c" -compose src -highlight-color white -lowlight-color black miff:- |
            convert - -trim -format '%w %h %X %Y' info: 2>/dev/null | tr -d '+')
  read -r width height x y <<<"$changed"
  echo "F1: the pixels that changed span ${width}x${height} at $x,$y"
  if [ "$(differing "$a" "$c")" = 0 ]; then
    fail "F1 changed nothing"
  elif [ $((x + width)) -gt 640 ] || [ $((y + height)) -gt 540 ]; then
    fail "F1 changed pixels outside the overlay's corner"
  fi
  # Hiding takes the frame that follows the key: pictures until one is the paused view again.
  send_key F1
  for _ in $(seq 1 10); do
    d=$(screenshot) || exit 1
    [ "$(differing "$a" "$d")" = 0 ] && break
    sleep 0.5
  done
  [ "$(differing "$a" "$d")" = 0 ] || fail "F1 again did not hide the overlay"

  key_reported r 'The tour starts again\.'
  e=$(screenshot) || exit 1
  "${capture[@]}" "$scratch/first.png" 0 >/dev/null 2>&1 || fail "the capture tool failed"
  [ "$(differing "$e" "$scratch/first.png")" = 0 ] ||
    fail "after R the picture is not the tour's first ($(differing "$e" "$scratch/first.png") pixels differ)"
  echo "R: the tour's first view"
  stop
fi

# ---- A resized window ----
if [[ "$parts" == *" window "* ]]; then
  start "${demo[@]}" --windowed 640x480
  if [ "$window_system" = wayland ]; then
    # The window as it opened: its picture has the output's scale.
    f=$(screenshot) || exit 1
    size=$(identify -format '%wx%h' "$f")
    [ "$size" = "$((640 * scale))x$((480 * scale))" ] ||
      fail "the 640x480 window's picture is $size at scale $scale"
    clear=$(undrawn "$f")
    awk -v c="$clear" 'BEGIN { exit !(c < 0.001) }' ||
      fail "$clear of the 640x480 window is undrawn"
    echo "640x480 window at scale $scale: a $size picture drawn whole" \
      "(clear colour on a share of $clear)"
  fi
  resize_window "${resized[@]}" || fail "the window could not be resized"
  window_size=$((resized[0] * scale))x$((resized[1] * scale))
  f=$(screenshot_of_size "$window_size") || exit 1
  size=$(identify -format '%wx%h' "$f")
  [ "$size" = "$window_size" ] || fail "the resized window's picture is $size"
  clear=$(undrawn "$f")
  awk -v c="$clear" 'BEGIN { exit !(c < 0.001) }' || fail "$clear of the resized window is undrawn"
  echo "resized to $size: drawn whole (clear colour on a share of $clear)"

  # F11: full screen at 1920x1080, then the window again at the size it had.
  for expected in 1920x1080 "$window_size"; do
    send_key F11
    g=$(screenshot_of_size "$expected") || exit 1
    size=$(identify -format '%wx%h' "$g")
    [ "$size" = "$expected" ] || fail "after F11 the picture is $size, not $expected"
  done
  echo "F11: full screen and back"
  stop
fi
exit $failed
