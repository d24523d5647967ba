#!/usr/bin/env bash
# capture-frames.sh DIR WIDTH HEIGHT SECONDS...: renders the tour's frames at the given whole
# seconds with the capture tool already built in build/, all under one virtual display, and
# saves each shrunk to WIDTH x HEIGHT as DIR/tour-NNs.png (NN the seconds, two digits).
# capture-frames.sh --full DIR SECONDS...: the same at the full 1920 x 1080, not shrunk, and
# drawn off-screen (capture --offscreen) as the golden-image test draws them, each PNG then
# recompressed (the same pixels in fewer bytes) for keeping in git.
set -euo pipefail
full=""
if [ "${1:-}" = --full ]; then
  full=1
  shift
  # Off-screen: the picture does not depend on the display's multisampled visuals.
  capture_options=(--offscreen)
  [ $# -ge 2 ] || { echo "usage: $0 --full DIR SECONDS..." >&2; exit 2; }
  size=()
  dir_arg=$1
  shift
else
  if [ $# -lt 4 ]; then
    echo "usage: $0 DIR WIDTH HEIGHT SECONDS... | $0 --full DIR SECONDS..." >&2
    exit 2
  fi
  size=("$2" "$3")
  capture_options=()
  dir_arg=$1
  shift 3
fi
cd "$(dirname "$0")/.."
. tests/lib.sh
mkdir -p "$dir_arg"
dir=$(cd "$dir_arg" && pwd)

virtual_display bash -c '
  set -euo pipefail
  dir=$1 width=$2 height=$3 options=$4
  shift 4
  cd build
  for seconds in "$@"; do
    out=$dir/$(printf "tour-%02ds.png" "$seconds")
    # The tool prints the frame-time reports of the frames it steps; keep its last line.
    ./capture $options "$out" "$seconds" $width $height </dev/null | tail -n 1
  done
' capture-frames "$dir" "${size[0]:-}" "${size[1]:-}" "${capture_options[*]:-}" "$@"

if [ -n "$full" ]; then
  for seconds in "$@"; do
    out=$dir/$(printf "tour-%02ds.png" "$seconds")
    bash tools/recompress-png.sh "$out"
  done
fi
