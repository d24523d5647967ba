#!/usr/bin/env bash
# Builds one fuzz target with clang into its own folder and runs it over its seed corpus.
# Usage: fuzz/run.sh BUILD_FOLDER TARGET CORPUS [libFuzzer options]
#   with no options: a short smoke run (-runs=200000, at most 30 seconds);
#   a long run, e.g.: fuzz/run.sh build/fuzz dds_fuzzer dds -max_total_time=150
#   the OBJ target wants its dictionary and short inputs, e.g.:
#     fuzz/run.sh build/fuzz obj_reader_fuzzer obj -max_total_time=180 -max_len=4096 -dict=fuzz/obj.dict
# What the run finds new goes to a scratch folder, so the committed seeds stay as they are.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1 target=$2 corpus=$3
shift 3
options=("$@")
[ ${#options[@]} -gt 0 ] || options=(-runs=200000 -max_total_time=30)

cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" --target "$target" -j2 >"$build/$target.build.log" 2>&1 ||
  { cat "$build/$target.build.log"; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A crashing input is kept in the build folder, to be replayed with: BUILD/TARGET FILE
"$build/$target" -print_final_stats=1 -artifact_prefix="$build/" "${options[@]}" \
  "$scratch" "$here/corpus/$corpus"
