#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under a virtual display, as many side
# by side as the machine has cores (the tests that show windows on the display take it in
# turn: see tests/CMakeLists.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
. tests/lib.sh
bash tools/install-deps.sh
bash tools/build.sh
virtual_display \
  ctest --test-dir build --output-on-failure --timeout 900 -j "$(nproc)" "$@"
