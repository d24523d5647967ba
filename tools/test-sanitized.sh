#!/usr/bin/env bash
# Builds everything into build-sanitize/ with clang, warnings as errors, AddressSanitizer and
# UndefinedBehaviorSanitizer: one build checks both, and its libraries are built once, with
# assert() on, for the programs and the tests alike. Runs the test suite there but for the
# tests labelled `driver`, whose time goes to the OpenGL driver rather than to the project's
# code (tests/CMakeLists.txt names them), then the demo for 40 seconds (past the particles'
# start), which must print frame-time reports and end within 3 minutes, and fails on any
# sanitizer report. The fuzz targets, built with the sanitizers
# whatever the build, are the suite's own (build/fuzz) when tools/test.sh has built them.
set -euo pipefail
cd "$(dirname "$0")/.."
. tests/lib.sh
bash tools/install-deps.sh
fuzz_build=build-sanitize/fuzz
[ -d build/fuzz ] && fuzz_build=$PWD/build/fuzz
started=$SECONDS
cmake -S . -B build-sanitize -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DDEMO_SANITIZE=ON -DDEMO_WERROR=ON -DDEMO_BENCHMARKS=ON -DDEMO_FUZZ_BUILD_DIR="$fuzz_build" \
  >/dev/null
cmake --build build-sanitize -j "$(nproc)"
echo "Sanitized build: $((SECONDS - started)) s"

# The GL driver leaves a few bytes behind at exit: leaks are checked only in GL-free tests.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
virtual_display \
  ctest --test-dir build-sanitize --output-on-failure --timeout 1800 -LE driver -j "$(nproc)" \
  </dev/null

echo "Sanitized demo run, 40 seconds:"
status=0
# 40 s of frames and at most a minute after Escape: past 3 minutes the run is ended.
rm -f build-sanitize/demo-run.log
timeout -k 10 180 bash -c '. tests/lib.sh; virtual_display bash tools/run-headless.sh 40 build-sanitize' ||
  status=$?
[ "$status" -ne 124 ] || echo "the sanitized demo run did not end within 3 minutes"
if grep -E 'ERROR: AddressSanitizer|runtime error:|ERROR: LeakSanitizer' build-sanitize/demo-run.log; then
  echo "sanitizer report in the demo run (build-sanitize/demo-run.log)"
  exit 1
fi
reports=$(demo_lines build-sanitize/demo-run.log "$frame_report")
[ "$reports" -ge 1 ] || { echo "the sanitized demo printed no frame-time report"; exit 1; }
echo "$reports frame-time reports"
[ "$status" -eq 0 ] || { echo "the sanitized demo ended with status $status"; exit 1; }
echo "Sanitized demo run: no sanitizer report, status 0."
