#!/usr/bin/env bash
# Runs the demo on the current (virtual) display for a number of seconds, quits it with
# Escape, and says where its output went. A demo that does not end within a minute of Escape
# is ended, and the script fails; so does one that printed no frame-time report.
# Usage: run-headless.sh SECONDS BUILD_DIR
set -uo pipefail
. "$(dirname "$0")/../tests/lib.sh"
seconds=$1
build=$(cd "$2" && pwd)
log=$build/demo-run.log

cd "$build"
demo_start "$log" ./room_demo
trap demo_kill EXIT
for ((i = 0; i < seconds; i++)); do
  kill -0 "$demo_pid" 2>/dev/null || break
  sleep 1
  [ $((i % 5)) -eq 4 ] && echo "  ... $((i + 1)) s, $(demo_lines "$log" "$frame_report") frame-time reports so far"
done
if kill -0 "$demo_pid" 2>/dev/null; then
  send_key Escape
fi
ended=0
demo_end 60 || ended=1
status=$demo_status

if [ "$ended" -ne 0 ]; then
  echo "The demo did not end within a minute of Escape: ended, with status $status."
  [ "$status" -ne 0 ] || status=1
else
  echo "The demo ended with status $status."
fi
# The driver's debug messages of type error: none belongs in a run.
errors=$(gl_error_count "$log")
if [ "$errors" -gt 0 ]; then
  echo "It printed $errors OpenGL debug messages of type error, the first:"
  gl_error_in "$log" | sed 's/^/  /'
  [ "$status" -ne 0 ] || status=1
fi
reports=$(demo_lines "$log" "$frame_report")
if [ "$reports" -eq 0 ]; then
  # A demo that drew no second of frames has not run, whatever its status.
  echo "It printed no frame-time report (no 'ms/frame' line)."
  [ "$status" -ne 0 ] || status=1
else
  echo "Last frame-time reports (milliseconds per frame, averaged over each second), $reports in all:"
  grep -E "$frame_report" "$log" | tail -n 5 | sed 's/^/  /'
fi
echo "Its whole output: $log"
exit $status
