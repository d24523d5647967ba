#!/usr/bin/env bash
# A benchmark program run once as a smoke test: it must end with status 0 and print figures
# (a line matching PATTERN). Nothing is timed: how long it takes says nothing here.
# Usage: bench_smoke.sh PATTERN PROGRAM [ARGUMENTS...]
set -uo pipefail
pattern=$1
shift
output=$("$@" 2>&1)
status=$?
printf '%s\n' "$output"
if [ "$status" -ne 0 ]; then
  echo "FAIL: $* ended with status $status" >&2
  exit 1
fi
if ! printf '%s\n' "$output" | grep -Eq -- "$pattern"; then
  echo "FAIL: $* printed no line matching '$pattern'" >&2
  exit 1
fi
echo "PASS: $* ran and printed its figures"
