#!/usr/bin/env bash
# Runs the demo on the current (virtual) display for a number of seconds, quits it with
# Escape, and says where its output went. Given a video path, it
# also records the display from the demo's start for RECORD seconds (default 32: start-up and
# the 30-second tour) with ffmpeg, kept cheap (10 frames a second, half size, x264's
# ultrafast preset) because the recorder shares the cores with the software renderer.
# Usage: run-headless.sh SECONDS BUILD_DIR [VIDEO [RECORD]]
set -uo pipefail
seconds=$1
build=$(cd "$2" && pwd)
video=${3:-}
record=${4:-32}
log=$build/demo-run.log
recorder=""

cd "$build"
if [ -n "$video" ]; then
  if command -v ffmpeg >/dev/null; then
    [ "$record" -le "$seconds" ] || record=$seconds
    rm -f "$video"
    ffmpeg -nostdin -loglevel error -f x11grab -draw_mouse 0 -video_size 1920x1080 \
      -framerate 10 -i "$DISPLAY" -t "$record" -vf scale=960:540 -c:v libx264 \
      -preset ultrafast -pix_fmt yuv420p "$video" >"$build/demo-recording.log" 2>&1 &
    recorder=$!
    echo "Recording the first $record seconds to $video"
  else
    echo "ffmpeg is not installed (bash tools/install-deps.sh --demo): no recording."
    video=""
  fi
fi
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
if [ -n "$recorder" ]; then
  # The recorder stops by itself after its time; it ends at once if the display has gone.
  wait $recorder || echo "The recording failed; see $build/demo-recording.log"
fi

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
[ -n "$video" ] && [ -s "$video" ] && echo "A video of the tour (first $record s, 960x540): $video"
exit $status
