#!/usr/bin/env bash
# Remakes docs/tour.webp, the README's moving picture of the tour: the demo draws the whole
# 30-second tour headless with --video into numbered PNGs (640x360, 12 frames a second), and
# ffmpeg turns them into a looping animated WebP, which must stay under 5 MB. Needs a built
# tree (bash tools/build.sh or tools/demo.sh) and ffmpeg; takes about a minute on two cores.
set -euo pipefail
cd "$(dirname "$0")/.."
size=${SIZE:-640x360}
fps=${FPS:-12}
quality=${QUALITY:-75}
frames=$(mktemp -d)
trap 'rm -rf "$frames"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY build/room_demo --video "$frames/" --size "$size" --fps "$fps" \
  </dev/null | grep -e '^written: ' -e '^room_demo video: '
ffmpeg -hide_banner -loglevel error -nostdin -y -framerate "$fps" -i "$frames/frame-%06d.png" \
  -c:v libwebp_anim -q:v "$quality" -compression_level 6 -loop 0 -an \
  -fflags +bitexact -map_metadata -1 docs/tour.webp
bytes=$(stat -c %s docs/tour.webp)
echo "docs/tour.webp: $size, $fps frames a second, $((bytes / 1024)) kB"
[ "$bytes" -le $((5 * 1024 * 1024)) ] ||
  { echo "docs/tour.webp is larger than 5 MB: lower QUALITY, FPS or SIZE" >&2; exit 1; }
