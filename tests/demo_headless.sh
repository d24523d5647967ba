#!/usr/bin/env bash
# demo_headless.sh DEMO: the benchmark and the video with no display server, each run with
# DISPLAY and WAYLAND_DISPLAY unset (the suite's virtual display is used by two runs only: the
# X11 benchmark the headless one is compared with, and a video shown in a window):
#   - the headless benchmark's last frame matches the same benchmark's on X11 (its window's
#     own framebuffer, which the driver draws otherwise) within the old shrunk tolerance, and
#     its header says it ran headless; a PNG video headless and on X11 (both off-screen) are
#     the same bytes, frame for frame;
#   - a video as a folder of PNGs: its frame at tour time t is byte for byte the benchmark's
#     screenshot at t, both at 30 frames a second;
#   - two short H.264 videos are byte-identical, with the frames, size, codec and pixel format
#     asked for (ffprobe); a VP9 one has its codec and frames;
#   - the refusals, one line each and before any frame: no ffmpeg on PATH, a file that cannot
#     be written, an unknown extension, an odd size for H.264, headless without a mode, --size
#     with nothing drawn off-screen;
#   - ffmpeg failing mid-run: its last line, status 1, nothing left under the name; Ctrl+C
#     headless, and Escape in the window that shows a video on a display: status 1, the
#     partial file removed;
#   - no run prints a GL debug message of type error.
set -u
. "$(dirname "$0")/lib.sh"
need_x_display "for the X11 run"
need_tools ffmpeg ffprobe convert xdotool
demo=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
scratch=$(mktemp -d)
trap 'demo_kill; rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
headless=(env -u DISPLAY -u WAYLAND_DISPLAY)

# run NAME COMMAND...: runs it with its output in NAME.out and NAME.err; fails the test on a
# status other than 0 or on a GL error.
run() {
  local name=$1
  shift
  timeout 600 "$@" </dev/null >"$name.out" 2>"$name.err"
  local status=$?
  [ "$status" -eq 0 ] || fail "$name ended with status $status: $(tail -n 1 "$name.err")"
  if error=$(gl_error_in "$name.out" "$name.err"); then fail "$name printed a GL error: $error"; fi
  return "$status"
}

# ---- The headless benchmark against the same on X11 ----
run headless "${headless[@]}" "$demo" --benchmark=30 --csv headless.csv --screenshot headless.png
run x11 "$demo" --benchmark=30 --csv x11.csv --screenshot x11.png
header=$(grep -m 1 '^window: ' headless.out)
[[ "$header" == "window: 1920x1080 pixels, off-screen on headless ("* ]] ||
  fail "the headless benchmark says \"$header\""
echo "headless: $header; $(benchmark_summary headless.csv)"
echo "x11: $(grep -m 1 '^window: ' x11.out); $(benchmark_summary x11.csv)"
# Not the same drawing: the X11 run draws into the window's own framebuffer, the headless one
# into a framebuffer of the demo's, and llvmpipe rasterises and resolves the two differently
# (5633 pixels differ, by up to 45/255, at 4 samples; 1856 at 0 samples, edges moved by a
# pixel). They are compared with the old shrunk tolerance; the same drawing on the two
# platforms is compared exactly below (the video, off-screen on both).
read -r differing largest < <(frames_differ headless.png x11.png "$scratch")
echo "headless against x11, shrunk to 320x180: $differing of 57600 pixels differ by more than" \
  "5/255 (largest difference $largest/255; at most 57 may)"
frames_within_tolerance "$differing" ||
  fail "the headless frame differs from the X11 frame in more than 0.1% of its pixels"
colours=$(identify -format '%k' headless.png)
[ "${colours:-0}" -ge 1000 ] || fail "the headless frame has $colours colours: not the room"

# ---- A video of PNGs against the benchmark's screenshot at the same tour time ----
run pngs "${headless[@]}" "$demo" --video frames/ --size 640x360 --fps 30 --video-from 14 \
  --video-to 14.5
run shot "${headless[@]}" "$demo" --benchmark=1 --benchmark-from 14.3 --size 640x360 \
  --csv shot.csv --screenshot shot.png
count=$(find frames -name 'frame-*.png' | wc -l)
[ "$count" -eq 15 ] || fail "the PNG video has $count frames, not 15"
# The same video on the X11 display: drawn off-screen there too, by the same driver through
# GLX instead of EGL: the same bytes, every frame.
run pngs-x11 "$demo" --video frames-x11/ --size 640x360 --fps 30 --video-from 14 --video-to 14.5
same=0
for frame in frames/frame-*.png; do
  if cmp -s "$frame" "frames-x11/${frame#frames/}"; then
    same=$((same + 1))
  else
    fail "the video's ${frame#frames/} differs between headless and X11: $(same_pixels "$frame" "frames-x11/${frame#frames/}")"
  fi
done
echo "the PNG video headless and on X11: $same of $count frames the same bytes"
[ "$same" -eq 15 ] || fail "only $same of the 15 frames of the PNG video are the same on X11"
# Tour frame 429 (14.3 s) is the video's tenth frame.
cmp -s frames/frame-000009.png shot.png ||
  fail "the video's frame at 14.3 s is not the benchmark's screenshot at 14.3 s"
grep -q '^written: frames/ (PNG, ' pngs.out || fail "the PNG video's last line: $(tail -n 1 pngs.out)"

# ---- Two H.264 videos, the same bytes; a VP9 one ----
for name in a b; do
  run "mp4-$name" "${headless[@]}" "$demo" --video "tour-$name.mp4" --size 320x180 --fps 30 \
    --video-from 14 --video-to 15
done
cmp -s tour-a.mp4 tour-b.mp4 || fail "two runs of the same H.264 video differ"
probe() {
  ffprobe -v error -count_frames -select_streams v:0 \
    -show_entries stream=codec_name,width,height,pix_fmt,nb_read_frames -of csv=p=0 "$1" |
    tr ',' ' '
}
read -r codec width height format frames < <(probe tour-a.mp4)
echo "tour-a.mp4: $codec, ${width}x$height, $format, $frames frames, $(stat -c %s tour-a.mp4) bytes"
[ "$codec $width $height $format $frames" = "h264 320 180 yuv420p 30" ] ||
  fail "the H.264 video is $codec ${width}x$height $format with $frames frames"
run webm "${headless[@]}" "$demo" --video tour.webm --size 320x180 --fps 10 --video-from 14 \
  --video-to 15
read -r codec width height format frames < <(probe tour.webm)
[ "$codec $width $height $frames" = "vp9 320 180 10" ] ||
  fail "the VP9 video is $codec ${width}x$height with $frames frames"

# ---- Refusals: one line, the status, and no frame drawn ----
# refuse STATUS PATTERN COMMAND...: named by its last three words.
refuse() {
  local expected=$1 pattern=$2
  shift 2
  refused --own "'${*: -3}'" "$expected" "$pattern" "$@"
  ! grep -q 'Loading OBJ' <<<"$refusal_stdout" || fail "'${*: -3}' loaded the room before refusing"
  echo "status $refusal_status: $refusal_message"
}
mkdir -p no-ffmpeg
refuse 1 "needs the ffmpeg program, which is not on PATH (Debian package: ffmpeg)" \
  "${headless[@]}" PATH="$scratch/no-ffmpeg" "$demo" --video refused.mp4
refuse 1 "cannot write /proc/refused.mp4: " "${headless[@]}" "$demo" --video /proc/refused.mp4
refuse 1 "cannot write no-folder/refused.mp4: " "${headless[@]}" "$demo" \
  --video no-folder/refused.mp4
refuse 1 "give a name ending in .mp4 (H.264) or .webm (VP9), or in / for a folder of PNGs" \
  "${headless[@]}" "$demo" --video refused.avi
refuse 1 "video's sides must be even" "${headless[@]}" "$demo" --video refused.mp4 \
  --size 321x180
refuse 2 "give --benchmark or --video FILE" "${headless[@]}" "$demo" --window-system headless
refuse 2 "--size is the size of frames drawn off-screen" "$demo" --windowed --size 640x360
ls refused.* no-folder 2>/dev/null && fail "a refused run left a file behind"

# ---- ffmpeg failing mid-run ----
mkdir -p broken-ffmpeg
cat >broken-ffmpeg/ffmpeg <<'SCRIPT'
#!/bin/sh
# Takes two frames of input, then fails as an encoder does when its disk fills.
head -c 400000 >/dev/null
echo "frame=    2 fps=0.0 q=0.0 size=       0kB" >&2
echo "Error writing trailer: No space left on device" >&2
exit 1
SCRIPT
chmod +x broken-ffmpeg/ffmpeg
timeout 600 "${headless[@]}" PATH="$scratch/broken-ffmpeg:$PATH" "$demo" --video broken.mp4 \
  --size 320x180 --fps 30 --video-to 2 </dev/null >broken.out 2>broken.err
status=$?
said=$(grep '^room_demo: ' broken.err)
echo "ffmpeg failing: status $status, $said"
[ "$status" -eq 1 ] || fail "a failing ffmpeg gave status $status"
[[ "$said" == "room_demo: cannot write broken.mp4: ffmpeg ended with status 1: Error writing trailer: No space left on device" ]] ||
  fail "a failing ffmpeg was reported as: $(cat broken.err)"
ls broken.mp4* 2>/dev/null && fail "a failing ffmpeg left a file behind"
if error=$(gl_error_in broken.out broken.err); then fail "ffmpeg failing: a GL error: $error"; fi

# ---- Ctrl+C headless; Escape in a video's window ----
# interrupt NAME HOW COMMAND...: starts the video, waits for its first progress line (a few
# seconds of frames: the run is well under way), stops it by HOW, and checks the status, the
# line and that no file is left.
interrupt() {
  local name=$1 how=$2
  shift 2
  demo_start -e "$name.err" "$name.out" "$@" --video "$name.mp4" --size 320x180 --fps 30
  demo_wait_for "$name.out" '^frame ' 1 120 || fail "$how: the video printed no progress"
  if [ "$how" = Ctrl+C ]; then kill -INT "$demo_pid"; else send_key Escape; fi
  demo_end 120 || fail "$how: the video did not end within 120 s"
  local status=$demo_status
  echo "$how: status $status, $(grep '^room_demo: ' "$name.err")"
  check_status 1 "$status" "$how gave status $status"
  grep -q "^room_demo: the video was stopped after [0-9]* of 900 frames; $name.mp4 removed\$" \
    "$name.err" || fail "$how was reported as: $(cat "$name.err")"
  if error=$(gl_error_in "$name.out" "$name.err"); then fail "$how: a GL error: $error"; fi
  ls "$name".mp4* 2>/dev/null && fail "$how left a file behind"
}
interrupt interrupted Ctrl+C "${headless[@]}" "$demo"
interrupt escaped Escape "$demo"
grep -q '^renderer: .*; window system: x11' escaped.out ||
  fail "the video in a window says: $(grep '^renderer: ' escaped.out)"
exit $failed
