#!/usr/bin/env bash
# With no display the demo reports the window library's failure, with the library's own
# description of it, and ends with status -1. Which platforms the library tries, and what
# their own libraries print on the way, differs between versions (GLFW 3.4 tries Wayland
# before X11); the demo's line is the last one.
set -u
demo=$1
err=$(mktemp)
env -u DISPLAY -u WAYLAND_DISPLAY "$demo" </dev/null >/dev/null 2>"$err"
status=$?
message=$(tail -n 1 "$err")
rm -f "$err"
if [ "$status" -ne 255 ]; then
  echo "expected exit status 255, got $status"; exit 1
fi
case $message in
  "Failed to initialize GLFW: "?*) ;;
  *) echo "unexpected standard error: '$message'"; exit 1 ;;
esac
echo "no display: status 255, '$message' on standard error"
