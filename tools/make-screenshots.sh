#!/usr/bin/env bash
# Remakes the screenshots in docs/: the tour's frames at 2, 6, 10, 15, 20 and 27 seconds,
# rendered headless by the capture tool and shrunk to 480 x 270.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh
bash tools/capture-frames.sh docs 480 270 2 6 10 15 20 27
