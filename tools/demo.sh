#!/usr/bin/env bash
# Installs what is missing, builds, and starts the demo. With no display it runs the demo
# under a virtual one for a bounded time, records the 30-second tour to a video, and reports
# what it did and what it left.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh --demo
bash tools/build.sh

if [ -n "${DISPLAY:-}" ]; then
  cd build && exec ./room_demo
fi

seconds=${DEMO_SECONDS:-40}
echo "No display found: running the demo for $seconds seconds under a virtual 1920x1080 display."
xvfb-run -a -s "-screen 0 1920x1080x24" \
  bash tools/run-headless.sh "$seconds" build "$(pwd)/build/demo-tour.mp4"
