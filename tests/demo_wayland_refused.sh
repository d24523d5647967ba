#!/usr/bin/env bash
# demo_wayland_refused.sh DEMO: a demo built with GLFW 3.3, which draws through X11 only,
# refuses --window-system wayland before it opens anything: status 2 and one line on standard
# error naming the option, without waiting for a key (standard input is a pipe that stays open
# and empty) and without needing a display.
set -u
demo=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkfifo "$scratch/silence"
exec 3<>"$scratch/silence"
env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$demo" --window-system wayland \
  <&3 >"$scratch/out" 2>"$scratch/err"
status=$?
message=$(cat "$scratch/err")
failed=0
fail() { echo "FAILED: $*"; failed=1; }
[ "$status" -eq 2 ] || fail "--window-system wayland ended with status $status, not 2"
[ "$(wc -l <"$scratch/err")" -eq 1 ] || fail "not one line on standard error: $message"
[[ "$message" == *"--window-system wayland"* ]] ||
  fail "the line does not name the option: $message"
[ ! -s "$scratch/out" ] || fail "it wrote to standard output: $(cat "$scratch/out")"
echo "--window-system wayland: status $status, '$message'"
exit $failed
