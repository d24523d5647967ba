#!/usr/bin/env bash
# demo_overlay_frames.sh DEMO: what --overlay puts in the frames, headless at 960x540: the
# benchmark's screenshot and a PNG video's frames, each against the same run without it.
# The overlay is a panel of text in the top left corner (about 545x357 pixels from 10,10, its
# size fixed in pixels): outside the 600x400 corner the frames are the same bytes; inside it,
# most pixels differ, and the panel has the fine detail of text (its difference from itself
# blurred is several times the room's there).
set -u
. "$(dirname "$0")/lib.sh"
[ $# -eq 1 ] || { echo "usage: demo_overlay_frames.sh DEMO"; exit 1; }
need_tools convert compare
demo=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
headless=(env -u DISPLAY -u WAYLAND_DISPLAY)
size=(--size 960x540)

# run NAME COMMAND...: fails the test on a status other than 0 or on a GL error.
run() {
  local name=$1 status=0
  shift
  timeout 300 "${headless[@]}" "$@" </dev/null >"$name.out" 2>"$name.err" || status=$?
  check_status 0 "$status" "$name: status $status: $(tail -n 2 "$name.err")"
  if error=$(gl_error_in "$name.out" "$name.err"); then fail "$name: a GL error: $error"; fi
}

# detail PICTURE: the mean difference (of 255) of the corner's grey from itself blurred.
detail() {
  convert "$1" -crop 545x357+10+10 +repage -colorspace gray \( +clone -blur 0x1.5 \) \
    -compose difference -composite -format '%[fx:mean*255]' info:
}

# differing A B GEOMETRY: the pixels of the crop GEOMETRY that differ at all.
differing() {
  convert "$1" -crop "$3" +repage crop-a.png && convert "$2" -crop "$3" +repage crop-b.png &&
    compare -metric AE crop-a.png crop-b.png null: 2>&1 | cut -d' ' -f1
}

# check NAME WITH WITHOUT: the frame WITH the overlay against the one WITHOUT.
check() {
  local name=$1 with=$2 without=$3
  [ -s "$with" ] && [ -s "$without" ] || { fail "$name: a frame is missing"; return; }
  local right below corner shown plain
  right=$(differing "$with" "$without" 360x540+600+0)
  below=$(differing "$with" "$without" 600x140+0+400)
  corner=$(differing "$with" "$without" 545x357+10+10)
  shown=$(detail "$with")
  plain=$(detail "$without")
  echo "$name: outside the corner $right + $below pixels differ, inside $corner of 194565;" \
    "detail $shown with the overlay, $plain without"
  [ "$right" = 0 ] && [ "$below" = 0 ] || fail "$name: the frame differs outside the overlay's corner"
  [[ "$corner" =~ ^[0-9]+$ ]] && [ "$corner" -ge 97000 ] ||
    fail "$name: $corner pixels of the overlay's corner differ, not half of them"
  awk -v shown="$shown" -v plain="$plain" 'BEGIN { exit !(shown >= 5 && shown >= 3 * plain) }' ||
    fail "$name: the corner shows no text-like detail ($shown against $plain)"
}

run bench-overlay "$demo" --benchmark=1 "${size[@]}" --overlay --csv a.csv --screenshot with.png
run bench-plain "$demo" --benchmark=1 "${size[@]}" --csv b.csv --screenshot without.png
grep -q '^settings: .* overlay=on$' bench-overlay.out || fail "the benchmark's settings: no overlay=on"
check "the benchmark's screenshot" with.png without.png

video=(--fps 30 --video-from 14 --video-to 14.1)
run video-overlay "$demo" --video with/ "${size[@]}" "${video[@]}" --overlay
run video-plain "$demo" --video without/ "${size[@]}" "${video[@]}"
grep -q '; the overlay shown$' video-overlay.out || fail "the video's header does not name the overlay"
for frame in frame-000000.png frame-000002.png; do
  check "the video's $frame" "with/$frame" "without/$frame"
done
exit $failed
