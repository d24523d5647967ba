#!/usr/bin/env bash
# demo_video_failures.sh DEMO DATA_DIR: how a video ends when something fails, drawn headless
# (DISPLAY and WAYLAND_DISPLAY unset) at 64x36. Every failure ends with its status and one
# line of the demo's own naming what failed and why, and leaves nothing under the name asked
# for: no file, no FILE.partial, no PNG, no folder the run made.
#   - the demo failing to start after the output was made ready (a shader that does not
#     compile, a driver of OpenGL 3.3), for an H.264 file and a new PNG folder;
#   - the encoder failing to start: an ffmpeg that cannot be run (not executable; a missing
#     interpreter), one that exits at once with an error, one that exits at once saying
#     nothing was wrong;
#   - mid-run: the real ffmpeg killed by a signal; SIGTERM to the demo (an H.264 file and a
#     PNG folder); the PNG folder replaced by a plain file, so that the next frame cannot be
#     written (this holds for root, whom a folder's permissions do not stop);
#   - folders that cannot be written whoever runs: /proc/, a path through a plain file;
#   - no run prints a GL debug message of type Error (but the shader compiler's, for the
#     shader broken on purpose).
set -u
. "$(dirname "$0")/lib.sh"
[ $# -eq 2 ] || { echo "usage: demo_video_failures.sh DEMO DATA_DIR"; exit 1; }
need_tools ffmpeg
demo=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
data=$2
ffmpeg=$(command -v ffmpeg)
scratch=$(mktemp -d)
trap 'demo_kill; rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
headless=(env -u DISPLAY -u WAYLAND_DISPLAY)
small=(--size 64x36 --fps 30)

# A copy of the data with a shader that does not compile.
mkdir broken-data
cp -R "$data/shader" "$data/objects" "$data/texture" broken-data/
printf 'this is not GLSL(\n' >>broken-data/shader/DepthRTT.vertexshader

# Stand-in encoders, each alone on PATH (their interpreter is named by its full path).
stand_in() {
  mkdir -p "$1"
  cat >"$1/ffmpeg"
  chmod +x "$1/ffmpeg"
}
printf '#!/bin/sh\nexit 0\n' | stand_in not-executable
chmod a-x not-executable/ffmpeg
printf '#!%s/no-such-shell\nexit 0\n' "$scratch" | stand_in no-interpreter
printf '#!/bin/sh\necho "Unknown encoder '"'"'libx264'"'"'" >&2\nexit 1\n' | stand_in fails-at-once
printf '#!/bin/sh\nexit 0\n' | stand_in exits-at-once
# The real ffmpeg, its process id noted for the test.
printf '#!/bin/sh\necho $$ >"%s/ffmpeg.pid"\nexec "%s" "$@"\n' "$scratch" "$ffmpeg" | stand_in spied

# nothing_left NAME PATH...: fails unless no PATH (nor PATH.partial) exists.
nothing_left() {
  local name=$1 path
  shift
  for path in "$@"; do
    if [ -e "$path" ] || [ -e "${path%/}.partial" ]; then
      fail "$name left $(ls -d "$path" "${path%/}.partial" 2>/dev/null | tr '\n' ' ')"
    fi
  done
}

# says NAME STATUS LINE: the run's status is STATUS, its standard error holds one line of the
# demo's own ("room_demo: ..." or "Failed to ..."), which matches LINE (an extended regular
# expression, whole), and no GL error but the shader compiler's.
says() {
  local name=$1 expected=$2 line=$3 own
  own=$(grep -E '^(room_demo: |Failed to )' err)
  echo "$name: status $status: $own"
  check_status "$expected" "$status" "$name: status $status, not $expected: $(tail -n 3 err)"
  [ "$(printf '%s\n' "$own" | grep -c '')" -eq 1 ] || fail "$name: not one line of its own: $own"
  [[ "$own" =~ ^$line$ ]] || fail "$name: the line is not '$line': $own"
  if error=$(gl_error_in --not-compiler out err); then fail "$name: a GL error: $error"; fi
}

# ---- The demo failing to start after the output was made ready ----
for video in start.mp4 start-frames/; do
  status=0
  timeout 120 "${headless[@]}" "$demo" --video "$video" "${small[@]}" --data broken-data \
    </dev/null >out 2>err || status=$?
  # The driver's log may take several lines, each starting with the shader's path.
  echo "a broken shader, $video: status $status: $(grep -m 1 '^shader/' err)"
  check_status 1 "$status" "a broken shader, $video: status $status, not 1: $(tail -n 3 err)"
  grep -q '^shader/DepthRTT\.vertexshader: .*error' err ||
    fail "a broken shader, $video: the shader is not named: $(tail -n 3 err)"
  if error=$(gl_error_in --not-compiler out err); then
    fail "a broken shader, $video: a GL error: $error"
  fi
  nothing_left "a broken shader, $video" "$video"
  status=0
  timeout 120 "${headless[@]}" MESA_GL_VERSION_OVERRIDE=3.3 "$demo" --video "$video" \
    "${small[@]}" </dev/null >out 2>err || status=$?
  says "OpenGL 3.3, $video" 255 "Failed to create a headless OpenGL 4\.5 context through EGL: .*EGL_BAD_MATCH"
  nothing_left "OpenGL 3.3, $video" "$video"
done

# ---- The encoder failing to start ----
# encoder NAME LINE: the video through the stand-in NAME/ffmpeg.
encoder() {
  status=0
  timeout 120 "${headless[@]}" PATH="$scratch/$1" "$demo" --video "$1.mp4" \
    "${small[@]}" --video-to 1 </dev/null >out 2>err || status=$?
  says "ffmpeg $1" 1 "$2"
  nothing_left "ffmpeg $1" "$1.mp4"
}
encoder not-executable "room_demo: --video not-executable\.mp4 needs the ffmpeg program, which is not on PATH \(Debian package: ffmpeg\)"
encoder no-interpreter "room_demo: cannot write no-interpreter\.mp4: cannot start $scratch/no-interpreter/ffmpeg: No such file or directory"
encoder fails-at-once "room_demo: cannot write fails-at-once\.mp4: ffmpeg ended with status 1: Unknown encoder 'libx264'"
encoder exits-at-once "room_demo: cannot write exits-at-once\.mp4: ffmpeg failed: ffmpeg stopped reading frames: Broken pipe"

# ---- Mid-run ----
# wait_for_frames WHAT: waits until ffmpeg has read 100 frames' bytes (WHAT is "ffmpeg"; its
# own files count too, a few hundred kilobytes at most), or until the 21st PNG is written (WHAT is a folder); fails when the demo ended first or after 60 s.
wait_for_frames() {
  local what=$1 read _ bytes=$((100 * 64 * 36 * 4))
  for _ in $(seq 1 300); do
    kill -0 "$demo_pid" 2>/dev/null || return 1
    if [ "$what" = ffmpeg ]; then
      if [ -s ffmpeg.pid ]; then
        read=$(awk '$1 == "rchar:" { print $2 }' "/proc/$(cat ffmpeg.pid)/io" 2>/dev/null)
        [ "${read:-0}" -ge "$bytes" ] && return 0
      fi
    elif [ -e "$what/frame-000020.png" ]; then
      return 0
    fi
    sleep 0.2
  done
  return 1
}

# mid_run NAME VIDEO ACTION STATUS LINE: starts the whole tour's video (1800 frames), waits
# for its first frames, does ACTION (a command), and checks the end.
mid_run() {
  local name=$1 video=$2 action=$3 expected=$4 line=$5
  rm -f ffmpeg.pid
  demo_start -e err out "${headless[@]}" PATH="$scratch/spied:$PATH" "$demo" --video "$video" \
    --size 64x36 --fps 60
  wait_for_frames "$([ "${video%/}" = "$video" ] && echo ffmpeg || echo "$video")" ||
    fail "$name: the video did not get under way: $(tail -n 2 err)"
  eval "$action"
  demo_end 120 || fail "$name: the demo did not end within 120 s"
  status=$demo_status
  says "$name" "$expected" "$line"
  nothing_left "$name" "$video"
}
mid_run "ffmpeg killed" killed.mp4 'kill -KILL "$(cat ffmpeg.pid)"' 1 \
  "room_demo: cannot write killed\.mp4: ffmpeg was ended by signal 9 \(Killed\).*"
mid_run "SIGTERM, H.264" terminated.mp4 'kill -TERM "$demo_pid"' 1 \
  "room_demo: the video was stopped after [0-9]+ of 1800 frames; terminated\.mp4 removed"
mid_run "SIGTERM, PNGs" terminated/ 'kill -TERM "$demo_pid"' 1 \
  "room_demo: the video was stopped after [0-9]+ of 1800 frames; terminated/ removed"
# The folder goes away under the run and a plain file takes its name: the run cannot write
# its next frame, and ends saying which; the frames written before stay in the moved folder.
mid_run "the PNG folder replaced by a file" replaced/ 'mv replaced moved && : >replaced' 1 \
  "room_demo: cannot write (.*/)?replaced/frame-[0-9]{6}\.png: .*Not a directory.*"
[ -f replaced ] && [ ! -s replaced ] || fail "the file put in the folder's place was changed"
rm -f replaced

# ---- Folders that cannot be written, whoever runs the demo ----
: >plain-file
for video in /proc/ plain-file/ plain-file/frames/; do
  refused --own "--video $video" 1 "room_demo: cannot write $video: *" \
    "${headless[@]}" "$demo" --video "$video" "${small[@]}"
  echo "--video $video: status $refusal_status: $refusal_message"
done
[ -f plain-file ] && [ ! -s plain-file ] || fail "a refused run changed the plain file"
exit $failed
