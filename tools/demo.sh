#!/usr/bin/env bash
# Installs what is missing (through sudo when not run as root), builds, and starts the demo,
# passing on its arguments (e.g. --windowed). With no display server it draws the 30-second
# tour headless into build/demo-tour.mp4 (DEMO_VIDEO_SIZE and DEMO_VIDEO_FPS change its size
# and frame rate), showing its progress, and renders a screenshot of the room as the tour ends.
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

# No display server: the tour is drawn headless (no X server, no compositor), on a fixed clock,
# into a video. 1280x720 at 30 frames a second keeps the software renderer to a minute and a
# half or so on two cores.
size=${DEMO_VIDEO_SIZE:-1280x720}
fps=${DEMO_VIDEO_FPS:-30}
video=$(pwd)/build/demo-tour.mp4
echo "No display found: drawing the 30-second tour headless into a video ($size, $fps frames a second)."
[ $# -eq 0 ] || echo "(Its options, $*, apply with a display only.)"
status=0
(cd build && ./room_demo --video demo-tour.mp4 --size "$size" --fps "$fps" </dev/null) ||
  status=$?
[ "$status" -eq 0 ] && echo "The video of the tour: $video (H.264, $size, every frame 1/$fps s of tour after the last)"

# The room as the tour ends, a still to open first, by the capture tool (headless too).
shot=$(pwd)/build/demo-screenshot.png
if (cd build && ./capture demo-screenshot.png 29) >build/demo-screenshot.log 2>&1; then
  echo "A screenshot of the room at 29 s, as the tour ends: $shot"
else
  echo "The screenshot failed; see build/demo-screenshot.log"
fi
exit $status
