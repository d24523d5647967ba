#!/usr/bin/env bash
# wayland_session.sh COMMAND...: runs COMMAND under a Wayland compositor of its own: sway on
# its headless back-end with the pixman renderer (no GPU, no console, no input device), one
# 1920x1080 output HEADLESS-1 at the scale WAYLAND_SCALE (default 1), in a private runtime
# folder. COMMAND gets WAYLAND_DISPLAY, SWAYSOCK and XDG_RUNTIME_DIR, and no DISPLAY, so that a
# program can reach only this compositor; every window floats at the size it asks for. The
# compositor is stopped when COMMAND ends, whatever happens, and the script ends with COMMAND's
# status. When the compositor cannot start (sway missing, no seat, a crash) it fails with one
# line saying why. COMMAND is stopped after WAYLAND_SESSION_SECONDS (default 600).
set -u
scale=${WAYLAND_SCALE:-1}
seconds=${WAYLAND_SESSION_SECONDS:-600}
[ $# -gt 0 ] || { echo "usage: wayland_session.sh COMMAND..." >&2; exit 2; }
for tool in sway swaymsg; do
  command -v "$tool" >/dev/null || {
    echo "wayland_session.sh: $tool is not installed (package sway; bash tools/install-deps.sh)"
    exit 1
  }
done

runtime=$(mktemp -d)
chmod 0700 "$runtime"
sway_pid=0
stop_sway() {
  if [ "$sway_pid" -ne 0 ] && kill -0 "$sway_pid" 2>/dev/null; then
    kill "$sway_pid" 2>/dev/null
    for _ in $(seq 1 50); do kill -0 "$sway_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$sway_pid" 2>/dev/null
    wait "$sway_pid" 2>/dev/null
  fi
  rm -rf "$runtime"
}
trap stop_sway EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# No bar, no wallpaper, no X server; windows float at their own size, without borders, so that
# a window's size is its content's.
cat >"$runtime/sway.config" <<EOF
output HEADLESS-1 resolution 1920x1080 scale $scale
xwayland disable
swaybg_command -
default_border none
default_floating_border none
for_window [title=".*"] floating enable
EOF

# The compositor's last words, for the one line of a failure.
last_words() {
  local line
  line=$(grep -v '^\s*$' "$runtime/sway.log" 2>/dev/null | tail -n 1)
  echo "${line:-no output}"
}

env -u DISPLAY -u WAYLAND_DISPLAY -u SWAYSOCK XDG_RUNTIME_DIR="$runtime" \
  WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=1 \
  sway -c "$runtime/sway.config" </dev/null >"$runtime/sway.log" 2>&1 &
sway_pid=$!

# Its Wayland socket and its IPC socket, then an answer on the IPC socket.
display="" ipc=""
for _ in $(seq 1 200); do
  kill -0 "$sway_pid" 2>/dev/null ||
    { echo "wayland_session.sh: sway ended at start: $(last_words)"; exit 1; }
  display=$(cd "$runtime" && ls -1 wayland-[0-9]* 2>/dev/null | grep -v '\.lock$' | head -n 1)
  ipc=$(ls -1 "$runtime"/sway-ipc.*.sock 2>/dev/null | head -n 1)
  if [ -n "$display" ] && [ -n "$ipc" ] &&
     outputs=$(SWAYSOCK=$ipc timeout 5 swaymsg -t get_outputs -r 2>/dev/null); then
    break
  fi
  display=""
  sleep 0.1
done
[ -n "$display" ] ||
  { echo "wayland_session.sh: sway opened no socket within 20 s: $(last_words)"; exit 1; }
tr -d ' \n' <<<"$outputs" | grep -q '"name":"HEADLESS-1"' ||
  { echo "wayland_session.sh: sway has no output HEADLESS-1: $(tr -d ' \n' <<<"$outputs")"; exit 1; }
tr -d ' \n' <<<"$outputs" | grep -qE "\"scale\":$scale(\.0+)?[,}]" ||
  { echo "wayland_session.sh: HEADLESS-1 is not at scale $scale: $(tr -d ' \n' <<<"$outputs")"
    exit 1; }
# GLFW needs a seat (it crashes without one); its keyboard comes later, from the tests' key
# client.
seats=$(SWAYSOCK=$ipc timeout 5 swaymsg -t get_seats -r 2>&1)
tr -d ' \n' <<<"$seats" | grep -q '"name":"' ||
  { echo "wayland_session.sh: sway offers no seat: $(tr -d ' \n' <<<"$seats")"; exit 1; }

env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$display" SWAYSOCK="$ipc" \
  timeout -k 10 "$seconds" "$@"
status=$?
[ "$status" -ne 124 ] || echo "wayland_session.sh: '$*' was stopped after $seconds s"
if ! kill -0 "$sway_pid" 2>/dev/null; then
  echo "wayland_session.sh: sway ended during the run: $(last_words)"
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
