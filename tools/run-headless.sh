#!/usr/bin/env bash
# Runs the demo on the current (virtual) display for a number of seconds, quits it with
# Escape, and says where its output went.
# Usage: run-headless.sh SECONDS BUILD_DIR
set -uo pipefail
seconds=$1
build=$(cd "$2" && pwd)
log=$build/demo-run.log

cd "$build"
./room_demo </dev/null >"$log" 2>&1 &
pid=$!
for ((i = 0; i < seconds; i++)); do
  kill -0 $pid 2>/dev/null || break
  sleep 1
  [ $((i % 5)) -eq 4 ] && echo "  ... $((i + 1)) s, $(grep -c ' ms/frame$' "$log") frame-time reports so far"
done
if kill -0 $pid 2>/dev/null; then
  xdotool key Escape
  for _ in $(seq 1 60); do kill -0 $pid 2>/dev/null || break; sleep 0.5; done
fi
wait $pid
status=$?

echo "The demo ended with status $status."
# The driver's debug messages of type error: none belongs in a run.
errors=$(tr -d '\r' <"$log" | grep -c '^Type: Error$')
if [ "$errors" -gt 0 ]; then
  echo "It printed $errors OpenGL debug messages of type error, the first:"
  tr -d '\r' <"$log" | grep -m 1 -B 2 '^Type: Error$' | head -n 1 | sed 's/^/  /'
  [ "$status" -ne 0 ] || status=1
fi
echo "Last frame-time reports (milliseconds per frame, averaged over each second):"
grep ' ms/frame$' "$log" | tail -n 5 | sed 's/^/  /'
echo "Its whole output: $log"
exit $status
