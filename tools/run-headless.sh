#!/usr/bin/env bash
# Runs the demo on the current (virtual) display for a number of seconds, takes a
# screenshot, quits it with Escape, and says where its output went.
set -uo pipefail
seconds=$1
build=$(cd "$2" && pwd)
log=$build/demo-run.log
shot=$build/demo-screenshot.png

cd "$build"
./room_demo </dev/null >"$log" 2>&1 &
pid=$!
for ((i = 0; i < seconds; i++)); do
  kill -0 $pid 2>/dev/null || break
  sleep 1
  [ $((i % 5)) -eq 4 ] && echo "  ... $((i + 1)) s, $(grep -c ' ms/frame$' "$log") frame-time reports so far"
done
if kill -0 $pid 2>/dev/null; then
  import -window root "$shot" 2>/dev/null || shot=""
  xdotool key Escape
  for _ in $(seq 1 60); do kill -0 $pid 2>/dev/null || break; sleep 0.5; done
fi
wait $pid
status=$?

echo "The demo ended with status $status."
echo "Last frame-time reports (milliseconds per frame, averaged over each second):"
grep ' ms/frame$' "$log" | tail -n 5 | sed 's/^/  /'
echo "Its whole output: $log"
[ -n "$shot" ] && [ -f "$shot" ] && echo "A screenshot of its last frame: $shot"
exit $status
