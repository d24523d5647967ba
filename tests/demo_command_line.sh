#!/usr/bin/env bash
# demo_command_line.sh COMMAND...: the demo's options that open no window. --help prints
# the options, the controls and the files on standard output and ends with status 0; --version
# prints one line with the version DEMO_VERSION (CMake's) and ends with status 0; a bad
# option or size ends with status 2 and one line on standard error, without waiting for a
# key; a --data folder without the data ends with status 1 and one line. A native program (one word) is run without a display, which these paths do not need;
# a Windows program runs through Wine, whose display is its session's.
set -u
if [ $# -eq 1 ]; then
  run=(env -u DISPLAY -u WAYLAND_DISPLAY "$@")
else
  run=("$@")
fi
out=$(mktemp)
err=$(mktemp)
silence=$(mktemp -u)
mkfifo "$silence"
trap 'rm -f "$out" "$err" "$silence"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }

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

# Standard input stays open and empty (a pipe this script holds both ends of): a program
# that waited for a key would hang here until the timeout.
exec 3<>"$silence"
for arguments in "--fullscreen" "--windowed 1280x" "--windowed 0x720" "extra"; do
  # shellcheck disable=SC2086
  timeout 20 "${run[@]}" $arguments <&3 >"$out" 2>"$err"
  status=$?
  lines=$(tr -d '\r' <"$err" | wc -l)
  message=$(tr -d '\r' <"$err")
  [ "$status" -eq 2 ] || fail "'$arguments' ended with status $status, not 2"
  [ "$lines" -eq 1 ] || fail "'$arguments' wrote $lines lines on standard error, not one"
  [[ "$message" == *"--help"* ]] || fail "'$arguments': the message does not point at --help"
  [ ! -s "$out" ] || fail "'$arguments' wrote to standard output: $(cat "$out")"
  echo "$arguments: status $status, '$message'"
done

# A data folder that does not hold the data: status 1 and one line, before any window.
timeout 20 "${run[@]}" --data "$(pwd)/no-such-data-folder" <&3 >"$out" 2>"$err"
status=$?
message=$(tr -d '\r' <"$err")
[ "$status" -eq 1 ] || fail "--data with no data ended with status $status, not 1"
[ "$(tr -d '\r' <"$err" | wc -l)" -eq 1 ] || fail "--data with no data: not one line: $message"
[[ "$message" == *"no-such-data-folder has no shader/, objects/ and texture/"*"--data DIR"* ]] ||
  fail "--data with no data: unexpected message '$message'"
echo "--data no-such-data-folder: status $status, '$message'"
exit $failed
