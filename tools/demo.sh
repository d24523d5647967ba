#!/usr/bin/env bash
# Installs what is missing (through sudo when not run as root), builds, and starts the demo,
# passing on its arguments (e.g. --windowed). With no display it runs the demo under a
# virtual one for a bounded time, records the 30-second tour to a video, renders a screenshot
# of the room as the tour ends, and reports what it did and what it left.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh --demo
# The demo and what its run uses only, and with the compiler's warnings as warnings: a newer
# compiler than the project was tried with must not stop the demo.
# Neither the tests nor the benchmarks: their libraries are not installed for a run.
cmake -S . -B build -DDEMO_WERROR=OFF -DDEMO_TESTS=OFF -DDEMO_BENCHMARKS=OFF >/dev/null
cmake --build build -j "$(nproc)" --target room_demo capture runtime_data room_data

# On a desktop (X11, or Wayland with or without XWayland): the demo, full screen unless the
# arguments say otherwise.
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "Starting the demo: Escape quits, F1 shows the overlay; build/room_demo --help lists the options and keys."
  cd build && exec ./room_demo "$@"
fi

seconds=${DEMO_SECONDS:-40}
echo "No display found: running the demo for $seconds seconds under a virtual 1920x1080 display."
[ $# -eq 0 ] || echo "(Its options, $*, apply with a display only: this run is full screen.)"
status=0
xvfb-run -a -s "-screen 0 1920x1080x24" \
  bash tools/run-headless.sh "$seconds" build "$(pwd)/build/demo-tour.mp4" || status=$?

# The last frame of a long run is free look, aimed at a wall; the picture to open first is
# the room as the tour ends, rendered frame by frame on a fixed clock by the capture tool.
shot=$(pwd)/build/demo-screenshot.png
if (cd build && xvfb-run -a -s "-screen 0 1920x1080x24" ./capture demo-screenshot.png 29) \
    >build/demo-screenshot.log 2>&1; then
  echo "A screenshot of the room at 29 s, as the tour ends: $shot"
else
  echo "The screenshot failed; see build/demo-screenshot.log"
fi
exit $status
