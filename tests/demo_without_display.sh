#!/usr/bin/env bash
# demo_without_display.sh DEMO: start-up failures of the window system end the demo at once
# with status -1 and one line naming the cause, without reading standard input (here a pipe
# that stays open and empty, so a program waiting for a key would hang until the timeout):
#   - no display: the window library's own description of its failure, and the runs that need
#     no display (the video and the benchmark, which draw headless). Which platforms the
#     library tries, and what their own libraries print on the way, differs between versions
#     (GLFW 3.4 tries Wayland before X11); the demo's line is the last one.
#   - no OpenGL 4.5 (Mesa told to offer 3.3): what the demo needs and what the system offers.
set -u
. "$(dirname "$0")/lib.sh"
demo=$1
err=$(mktemp)
trap 'rm -f "$err"' EXIT
empty_input

# check NAME EXPECTED_PATTERN COMMAND...: status 255 within the timeout, and the last line
# on standard error matching the pattern (the whole line: the window library's own lines may
# come before it, so that the library's one-line refusal check does not fit).
check() {
  local name=$1 pattern=$2
  shift 2
  timeout 30 "$@" <&"$empty_input_fd" >/dev/null 2>"$err"
  local status=$?
  local message
  message=$(tail -n 1 "$err")
  [ "$status" -eq 255 ] || fail "$name: expected exit status 255, got $status"
  [[ "$message" == $pattern ]] || fail "$name: unexpected standard error: '$(cat "$err")'"
  echo "$name: status $status, '$message'"
}

check "no display" \
  "Failed to initialize GLFW: ?*; with no display, --video FILE and --benchmark draw headless" \
  env -u DISPLAY -u WAYLAND_DISPLAY "$demo"
# The OpenGL 3.3 case needs an X display: the suite's, or a virtual one of its own.
if [ -z "${DISPLAY:-}" ]; then
  virtual_display --background || { fail "OpenGL 3.3 only: no X display, and Xvfb did not start"; exit 1; }
  trap 'rm -f "$err"; kill "$virtual_display_pid" 2>/dev/null || true' EXIT
  echo "OpenGL 3.3 only: on a virtual display of its own ($DISPLAY)"
fi
check "OpenGL 3.3 only" \
  "Failed to open GLFW window: the demo needs an OpenGL 4.5 core-profile context; *OpenGL 3.3*" \
  env MESA_GL_VERSION_OVERRIDE=3.3 "$demo" --windowed
exit $failed
