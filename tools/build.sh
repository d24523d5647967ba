#!/usr/bin/env bash
# The developer build: configures and builds the demo, its tools and its tests with warnings
# as errors, into build/ with the system's default compiler, or into build-clang/ with clang
# (--clang). The demo's own run (tools/demo.sh) builds without warnings as errors, so that a
# newer compiler's new warnings never stop a user from running it.
# Usage: build.sh [--clang] [CMAKE_OPTIONS...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=build compilers=()
if [ "${1:-}" = --clang ]; then
  shift
  build=build-clang compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
fi
# Tests and benchmarks on, whatever an earlier configuration of the folder chose (tools/demo.sh
# leaves them off).
started=$SECONDS
cmake -S . -B "$build" "${compilers[@]}" -DDEMO_WERROR=ON -DDEMO_TESTS=ON -DDEMO_BENCHMARKS=ON \
  "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
echo "Built $build/ in $((SECONDS - started)) s"
