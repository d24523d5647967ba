#!/usr/bin/env bash
# wayland_benchmark.sh DEMO: the demo's 30-frame benchmark on Wayland against the same run on
# X11. Under tests/wayland_session.sh, `DEMO --benchmark=30` full screen must end with status 0,
# say in its header that it ran full screen at 1920x1080 on wayland, and print no GL debug
# message of type Error and no word of missing window decorations; then the same run on a virtual X display of its own (xvfb-run,
# --window-system x11). The two last frames, each shrunk to 320x180 by averaging, may differ in
# at most 0.1% of their pixels by more than 5/255 in a channel (they are drawn into different
# framebuffers: see below); the count is printed. Each frame must be a picture, not one colour (a read-back of an empty
# buffer). On a failure both frames are left in wayland_benchmark/ in the working folder.
set -u
. "$(dirname "$0")/lib.sh"
[ -n "${WAYLAND_DISPLAY:-}" ] ||
  { echo "needs a Wayland display (run under tests/wayland_session.sh)"; exit 1; }
need_tools xvfb-run convert identify
demo=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# run NAME WINDOW_SYSTEM [LAUNCHER...]: the benchmark in the scratch folder (LAUNCHER, a
# command or a function, runs it), its last frame in NAME.png; checks its status, its header
# and its debug messages.
run() {
  local name=$1 system=$2
  shift 2
  (cd "$scratch" && "$@" timeout 600 "$demo" --benchmark=30 --window-system "$system" \
     --csv "$name.csv" --screenshot "$name.png" </dev/null >"$name.out" 2>"$name.err")
  local status=$? header
  header=$(tr -d '\r' <"$scratch/$name.out" | grep -m 1 '^window: ')
  [ "$status" -eq 0 ] ||
    { fail "the run on $system ended with status $status: $(tail -n 1 "$scratch/$name.err")"
      return; }
  [[ "$header" == "window: 1920x1080 pixels, full screen on $system;"* ]] ||
    fail "the run on $system says \"$header\""
  local error
  if error=$(gl_error_in "$scratch/$name.out" "$scratch/$name.err"); then
    fail "the run on $system printed GL errors: $error"
  fi
  # Wayland windows take their title bar from libdecor's plugin, which tools/install-deps.sh
  # installs; without one libdecor says so.
  ! grep -q 'No plugins found' "$scratch/$name.out" "$scratch/$name.err" ||
    fail "the run on $system found no window decoration plugin"
  [ -s "$scratch/$name.png" ] || fail "the run on $system left no $name.png"
  echo "$system: $header; $(benchmark_summary "$scratch/$name.csv")"
}

run wayland wayland
# The X run sees no Wayland display: nothing but its own X server.
run x11 x11 virtual_display env -u WAYLAND_DISPLAY
[ "$failed" -eq 0 ] || exit 1
# A frame that read back an empty buffer is one colour; the room has thousands.
for name in wayland x11; do
  colours=$(identify -format '%k' "$scratch/$name.png")
  [ "${colours:-0}" -ge 1000 ] || fail "the last frame on $name has $colours colours: not the room"
done

# Not the same drawing, though the same driver: on Debian 13 the Wayland run draws into the
# window's own multisampled framebuffer and the X11 run into a framebuffer of the demo's,
# which llvmpipe rasterises and resolves differently (measured: 5633 pixels differ, the same
# as headless against an X11 window). Both shrunk as the golden images once were, then the
# pixels whose largest channel difference exceeds 5/255.
read -r differing largest < <(frames_differ "$scratch/wayland.png" "$scratch/x11.png" "$scratch")
echo "wayland against x11, shrunk to 320x180: $differing of 57600 pixels differ by more than" \
  "5/255 (largest difference $largest/255; at most 57 may)"
frames_within_tolerance "$differing" ||
  fail "the Wayland frame differs from the X11 frame in more than 0.1% of its pixels"
if [ "$failed" -ne 0 ]; then
  mkdir -p wayland_benchmark && cp "$scratch"/{wayland,x11}.png wayland_benchmark/ &&
    echo "the two frames are in $(pwd)/wayland_benchmark/"
fi
exit $failed
