#!/usr/bin/env bash
# Remakes the reference images of the golden-image test (tests/golden_images_test.cpp): the
# tour's frames at 2, 6, 10, 15 and 27 seconds, shrunk to 320 x 180, into tests/data/golden/.
# Run it after a change that is meant to alter the picture, look at the new images, and
# commit them with that change.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh
bash tools/capture-frames.sh tests/data/golden 320 180 2 6 10 15 27
