#!/usr/bin/env bash
# Remakes the reference images of the golden-image test (tests/golden_images_test.cpp): the
# tour's frames at 2, 6, 10, 15 and 27 seconds at the full 1920 x 1080 (not shrunk), into
# tests/data/golden/, recompressed by tools/recompress-png.sh (about 1.2 MB each).
# Run it after a change that is meant to alter the picture, look at the new images, and
# commit them with that change.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh
bash tools/capture-frames.sh --full tests/data/golden 2 6 10 15 27
