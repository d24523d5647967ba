#!/usr/bin/env bash
# Soak: runs the demo under a virtual display for SECONDS (default 600, ten minutes), samples
# its resident memory every few seconds, quits it with Escape, and reports whether memory
# stayed flat after the first minute, how many debug messages of type Error it printed, and
# how regularly its frame-time report came (one line a second).
# Usage: bash tools/soak.sh [SECONDS]. Not part of the test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
. tests/lib.sh

if [ "${1:-}" != "--on-display" ]; then
  seconds=${1:-600}
  [[ "$seconds" =~ ^[0-9]+$ ]] && [ "$seconds" -ge 10 ] || {
    echo "usage: $0 [SECONDS]  (at least 10; default 600)" >&2; exit 2; }
  bash tools/build.sh >/dev/null
  status=0
  virtual_display bash "$0" --on-display "$seconds" || status=$?
  exit "$status"
fi

seconds=$2
interval=5      # seconds between samples
settle=60       # memory is compared from this many seconds on
[ "$seconds" -gt "$settle" ] || settle=$((seconds / 2))
build=$(pwd)/build
log=$build/soak.log
samples=$build/soak-samples.csv

cd "$build"
# Line-buffered, so that the report lines are counted as they come.
demo_start "$log" stdbuf -oL ./room_demo
pid=$demo_pid
trap demo_kill EXIT
start=$(date +%s.%N)

echo "seconds,rss_kb,report_lines" >"$samples"
echo "Soak: the demo for $seconds s under a virtual display (samples every $interval s in $samples)"
while :; do
  sleep "$interval"
  kill -0 $pid 2>/dev/null || { echo "the demo ended by itself"; break; }
  now=$(date +%s.%N)
  elapsed=$(awk -v a="$start" -v b="$now" 'BEGIN { printf "%.1f", b - a }')
  rss=$(awk '/^VmRSS:/ { print $2 }' /proc/$pid/status 2>/dev/null || echo 0)
  reports=$(demo_lines "$log" "$frame_report")
  echo "$elapsed,$rss,$reports" >>"$samples"
  awk -v e="$elapsed" -v s="$seconds" 'BEGIN { exit !(e >= s) }' && break
  if [ $(( ${elapsed%.*} % 60 )) -lt "$interval" ]; then
    echo "  ${elapsed%.*} s: resident ${rss} kB, $reports frame-time reports"
  fi
done

ended=0
if kill -0 $pid 2>/dev/null; then
  send_key Escape
fi
demo_end 60 || { echo "the demo did not end within a minute of Escape: ended"; ended=1; }
status=$demo_status
[ "$ended" -eq 0 ] || [ "$status" -ne 0 ] || status=1
trap - EXIT

# Figures: memory from the first sample at or after `settle` to the last; report lines over
# the same stretch (those of the first seconds include start-up), and per sample interval.
figures=0
awk -F, -v settle="$settle" -v interval="$interval" '
  NR == 1 { next }
  { t[n] = $1; rss[n] = $2; lines[n] = $3; n++ }
  END {
    first = -1
    for (i = 0; i < n; i++) if (first < 0 && t[i] >= settle) first = i
    if (first < 0 || n - 1 <= first) { print "Too few samples for the figures."; exit 1 }
    last = n - 1
    low = high = rss[first]
    for (i = first; i <= last; i++) {
      if (rss[i] < low) low = rss[i]
      if (rss[i] > high) high = rss[i]
    }
    change = 100 * (rss[last] - rss[first]) / rss[first]
    spread = 100 * (high - low) / rss[first]
    flat = change <= 5 && change >= -5 && spread <= 5
    printf "Resident memory: %.1f MB at %.0f s, %.1f MB at %.0f s: %+.2f%%; ", \
      rss[first] / 1024, t[first], rss[last] / 1024, t[last], change
    printf "from %.0f s on between %.1f and %.1f MB (%.2f%%): %s\n", t[first], low / 1024, \
      high / 1024, spread, flat ? "flat within 5%" : "NOT flat within 5%"
    rate = (lines[last] - lines[first]) / (t[last] - t[first])
    minRate = 1e9; maxRate = 0
    for (i = first + 1; i <= last; i++) {
      r = (lines[i] - lines[i - 1]) / (t[i] - t[i - 1])
      if (r < minRate) minRate = r; if (r > maxRate) maxRate = r
    }
    steady = rate >= 0.95 && rate <= 1.05
    printf "Frame-time reports: %d lines from %.0f s to %.0f s: %.3f per second ", \
      lines[last] - lines[first], t[first], t[last], rate
    printf "(per %d-second sample: %.2f to %.2f): %s\n", interval, minRate, maxRate, \
      steady ? "one a second" : "NOT one a second"
    exit !(flat && steady)
  }' "$samples" || figures=1
errors=$(gl_error_count "$log")
echo "Debug messages of type Error: $errors"
frameTimes=$(grep ' ms/frame$' "$log" | tail -n +"$settle" | sort -n |
  awk '{ v[NR] = $1 } END {
    if (NR) printf "median %.1f, min %.1f, max %.1f", v[int((NR + 1) / 2)], v[1], v[NR] }')
echo "Frame time (ms/frame, from the reports after ${settle} s): $frameTimes"
echo "The demo ended with status $status. Its output: $log"
[ "$figures" -eq 0 ] && [ "$errors" -eq 0 ] && [ "$status" -eq 0 ]
