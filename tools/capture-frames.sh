#!/usr/bin/env bash
# capture-frames.sh DIR WIDTH HEIGHT SECONDS...: renders the tour's frames at the given whole
# seconds with the capture tool already built in build/, all under one virtual display, and
# saves each shrunk to WIDTH x HEIGHT as DIR/tour-NNs.png (NN the seconds, two digits).
set -euo pipefail
if [ $# -lt 4 ]; then
  echo "usage: $0 DIR WIDTH HEIGHT SECONDS..." >&2
  exit 2
fi
cd "$(dirname "$0")/.."
. tests/lib.sh
mkdir -p "$1"
dir=$(cd "$1" && pwd)
width=$2
height=$3
shift 3

virtual_display bash -c '
  set -euo pipefail
  dir=$1 width=$2 height=$3
  shift 3
  cd build
  for seconds in "$@"; do
    out=$dir/$(printf "tour-%02ds.png" "$seconds")
    # The tool prints the frame-time reports of the frames it steps; keep its last line.
    ./capture "$out" "$seconds" "$width" "$height" </dev/null | tail -n 1
  done
' capture-frames "$dir" "$width" "$height" "$@"
