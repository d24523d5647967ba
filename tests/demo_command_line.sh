#!/usr/bin/env bash
# demo_command_line.sh COMMAND...: the demo's options that open no window. --help prints
# the options, the controls and the files on standard output and ends with status 0; --version
# prints one line with the version DEMO_VERSION (CMake's) and ends with status 0; a bad
# option or size ends with status 2 and one line on standard error, without waiting for a
# key; a --data folder without the data ends with status 1 and one line. A native program (one word) is run without a display, which these paths do not need;
# a Windows program runs through Wine, whose display is its session's.
set -u
. "$(dirname "$0")/lib.sh"
if [ $# -eq 1 ]; then
  run=(env -u DISPLAY -u WAYLAND_DISPLAY "$@")
else
  run=("$@")
fi
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

"${run[@]}" --help </dev/null >"$out" 2>"$err"
status=$?
[ "$status" -eq 0 ] || fail "--help ended with status $status"
[ ! -s "$err" ] || fail "--help wrote to standard error: $(cat "$err")"
for expected in "--windowed [WIDTHxHEIGHT]" "1280x720" "--help" "Escape" "mouse" "arrow keys" \
                "F1" "F11" "F12" "--benchmark" "--particles" "shader/" "objects/" "texture/" \
                "--window-system x11|wayland|headless" "Window systems this build draws through: " \
                "Window system in use here: " "--video FILE" "--size WIDTHxHEIGHT" "--fps N"; do
  grep -qF -- "$expected" "$out" || fail "--help does not mention '$expected'"
done
echo "--help: status $status, $(wc -l <"$out") lines"

"${run[@]}" --version </dev/null >"$out" 2>"$err"
status=$?
line=$(tr -d '\r' <"$out")
[ "$status" -eq 0 ] || fail "--version ended with status $status"
[ ! -s "$err" ] || fail "--version wrote to standard error: $(cat "$err")"
[ "$(tr -d '\r' <"$out" | wc -l)" -eq 1 ] || fail "--version printed not one line: $line"
pattern="^room_demo ${DEMO_VERSION:-[0-9.]+} \\(GLFW [0-9]+\\.[0-9]+\\.[0-9]+, GLEW [0-9]+\\.[0-9]+\\.[0-9]+\\)\$"
[[ "$line" =~ $pattern ]] || fail "--version printed '$line', not 'room_demo ${DEMO_VERSION:-X.Y.Z} (GLFW ..., GLEW ...)'"
echo "--version: status $status, '$line'"

# The refusals read standard input from a pipe that stays open and empty: a program that
# waited for a key would hang here until the timeout.
refusal_seconds=20
for arguments in "--fullscreen" "--windowed 1280x" "--windowed 0x720" "extra"; do
  # The message points at --help.
  # shellcheck disable=SC2086
  refused "'$arguments'" 2 "--help" "${run[@]}" $arguments
  echo "$arguments: status $refusal_status, '$refusal_message'"
done

# A data folder that does not hold the data: status 1 and one line, before any window.
refused "--data with no data" 1 \
  "no-such-data-folder has no shader/, objects/ and texture/*--data DIR" \
  "${run[@]}" --data "$(pwd)/no-such-data-folder"
echo "--data no-such-data-folder: status $refusal_status, '$refusal_message'"
exit $failed
