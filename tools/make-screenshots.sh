#!/usr/bin/env bash
# Remakes the screenshots in docs/: the tour's frames at 2, 6, 10, 15, 20 and 27 seconds,
# rendered headless by the capture tool (the window's samples resolved, as the window shows
# them) and shrunk to 960 x 540.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh
bash tools/capture-frames.sh docs 960 540 2 6 10 15 20 27
