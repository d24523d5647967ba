#!/usr/bin/env bash
# The video's speed against the headless benchmark's, on the same tour frames at the same size
# and options, measured in one run, and the memory of both:
#   bash tools/benchmark-video.sh [SIZE...] [-- DEMO_OPTIONS...]
# For each SIZE (default 1280x720 1920x1080): the headless benchmark over FRAMES frames from
# tour time FROM (defaults 300 and 10 s: ten seconds of tour, over the snow's start at 13.7 s),
# then an H.264 video of the same frames at 30 frames a second, their frames a second, the
# video's share of the benchmark's (it should keep at least 0.85), and each run's peak
# memory. Then, at the first size, the peak memory of a video of the whole 30-second tour
# against a 30-frame benchmark: a video's memory does not grow with its length. Every run is
# headless (DISPLAY and WAYLAND_DISPLAY unset). Run it on a quiet machine, from a built tree
# (bash tools/build.sh).
set -euo pipefail
. "$(dirname "$0")/../tests/lib.sh"
cd "$(dirname "$0")/../build"
sizes=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do sizes+=("$1"); shift; done
[ "${1:-}" != -- ] || shift
[ ${#sizes[@]} -gt 0 ] || sizes=(1280x720 1920x1080)
frames=${FRAMES:-300}
from=${FROM:-10}
to=$(awk -v f="$from" -v n="$frames" 'BEGIN { print f + n / 30 }')
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
headless=(env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/time -f '%M' -o "$scratch/peak")

# measure NAME ARGS...: runs the demo headless, prints nothing; leaves its output in NAME.out
# and its peak memory in kilobytes in $peak.
measure() {
  local name=$1
  shift
  if ! "${headless[@]}" ./room_demo "$@" </dev/null >"$scratch/$name.out" 2>"$scratch/$name.err"; then
    echo "room_demo $* failed: $(tail -n 1 "$scratch/$name.err")" >&2
    exit 1
  fi
  peak=$(tail -n 1 "$scratch/peak")
}

printf '%-10s %14s %14s %7s %16s %16s\n' size "benchmark f/s" "video f/s" share \
  "benchmark peak" "video peak"
for size in "${sizes[@]}"; do
  measure bench --benchmark="$frames" --benchmark-from "$from" --size "$size" \
    --csv "$scratch/bench.csv" "$@"
  bench_peak=$peak
  bench_fps=$(benchmark_summary "$scratch/bench.csv" fps || true)
  measure video --video "$scratch/video.mp4" --size "$size" --fps 30 --video-from "$from" \
    --video-to "$to" "$@"
  video_peak=$peak
  # A video writes no CSV: its frames a second are in its result line.
  video_fps=$(figure "$scratch/video.out" result frames-per-second)
  share=$(awk -v v="$video_fps" -v b="$bench_fps" 'BEGIN { printf "%.2f", (b > 0 ? v / b : 0) }')
  printf '%-10s %14s %14s %7s %13s MB %13s MB\n' "$size" "$bench_fps" "$video_fps" "$share" \
    "$((bench_peak / 1024))" "$((video_peak / 1024))"
done

size=${sizes[0]}
measure bench30 --benchmark=30 --size "$size" --csv "$scratch/bench.csv" "$@"
bench_peak=$peak
measure tour --video "$scratch/tour.mp4" --size "$size" --fps 30 "$@"
echo "peak memory at $size: a 30-frame benchmark $((bench_peak / 1024)) MB," \
  "a video of the whole tour (900 frames) $((peak / 1024)) MB"
