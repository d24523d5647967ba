#!/usr/bin/env bash
# Builds the OBJ fuzz target with clang and runs it for SECONDS (default 5) on a scratch
# copy of the seed corpus; exits non-zero when the fuzzer finds a crash or a disagreement.
# Usage: fuzz/run.sh [SECONDS] [BUILD_DIR]   (BUILD_DIR defaults to build/fuzz)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
seconds="${1:-5}"
build="${2:-$here/../build/fuzz}"

cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j 2 >/dev/null

# New inputs go to a scratch folder; the committed seeds are only read.
corpus="$build/corpus"
mkdir -p "$corpus" "$build/artifacts"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
"$build/obj_reader_fuzzer" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
  -dict="$here/obj.dict" -artifact_prefix="$build/artifacts/" "$corpus" "$here/corpus/obj"
