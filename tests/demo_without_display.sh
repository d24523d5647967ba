#!/usr/bin/env bash
# With no display the demo reports the window library's failure and ends with status -1.
set -u
demo=$1
err=$(mktemp)
env -u DISPLAY -u WAYLAND_DISPLAY "$demo" </dev/null >/dev/null 2>"$err"
status=$?
message=$(cat "$err")
rm -f "$err"
if [ "$status" -ne 255 ]; then
  echo "expected exit status 255, got $status"; exit 1
fi
if [ "$message" != "Failed to initialize GLFW" ]; then
  echo "unexpected standard error: '$message'"; exit 1
fi
echo "no display: status 255, '$message' on standard error"
