#!/usr/bin/env bash
# demo_wayland_refused.sh DEMO: a demo built with GLFW 3.3, which draws through X11 only,
# refuses --window-system wayland before it opens anything: status 2 and one line on standard
# error naming the option, without waiting for a key (standard input is a pipe that stays open
# and empty) and without needing a display.
set -u
. "$(dirname "$0")/lib.sh"
demo=$1
refusal_seconds=20
refused "--window-system wayland" 2 "--window-system wayland" \
  env -u DISPLAY -u WAYLAND_DISPLAY "$demo" --window-system wayland
echo "--window-system wayland: status $refusal_status, '$refusal_message'"
exit $failed
