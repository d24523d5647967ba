#!/usr/bin/env bash
# Configures and builds the demo, its tools and its tests into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DDEMO_WERROR=ON >/dev/null
cmake --build build -j "$(nproc)"
