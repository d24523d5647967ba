#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer, runs the whole test
# suite in that build, then runs the demo for 40 seconds (past the particles' start) and
# fails on any sanitizer report.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build-sanitize -DDEMO_SANITIZE=ON -DDEMO_WERROR=ON >/dev/null
cmake --build build-sanitize -j "$(nproc)"

# The GL driver leaves a few bytes behind at exit: leaks are checked only in GL-free tests.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --test-dir build-sanitize --output-on-failure --timeout 1800 </dev/null

echo "Sanitized demo run, 40 seconds:"
status=0
xvfb-run -a -s "-screen 0 1920x1080x24" bash tools/run-headless.sh 40 build-sanitize || status=$?
if grep -E 'ERROR: AddressSanitizer|runtime error:|ERROR: LeakSanitizer' build-sanitize/demo-run.log; then
  echo "sanitizer report in the demo run (build-sanitize/demo-run.log)"
  exit 1
fi
[ "$status" -eq 0 ] || { echo "the sanitized demo ended with status $status"; exit 1; }
echo "Sanitized demo run: no sanitizer report, status 0."
