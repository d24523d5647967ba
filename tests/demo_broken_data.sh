#!/usr/bin/env bash
# demo_broken_data.sh DEMO DATA_DIR: the demo started on copies of its data (DATA_DIR, the
# build folder) with one thing broken in each. Every run must end within seconds, before its
# first frame, with status 1 and a line on standard error that names the broken file and the
# reason; standard input is a pipe that stays open and empty, so a program waiting for a key
# would hang until the timeout. No run may print a GL debug message of type error but the
# shader compiler's, where a shader is broken on purpose. It runs on either kind of display,
# X or Wayland.
set -u
. "$(dirname "$0")/lib.sh"
demo=$1
data=$2
fixtures=$(cd "$(dirname "$0")/data" && pwd)
[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] ||
  { echo "needs a display, X or Wayland (run under xvfb-run or tests/wayland_session.sh)"; exit 1; }
scratch=$(mktemp -d)
empty_input
trap 'rm -rf "$scratch"' EXIT

# case NAME EXPECTED_LINE_PATTERN BREAK_COMMAND: BREAK_COMMAND runs in a fresh copy of the data.
case_() {
  local name=$1 pattern=$2 breaking=$3
  local run=$scratch/run
  rm -rf "$run"
  mkdir -p "$run"
  cp -R "$data/shader" "$data/objects" "$data/texture" "$run/"
  (cd "$run" && eval "$breaking") || { fail "$name: could not break the data"; return; }
  local started=$SECONDS
  timeout 60 "$demo" --windowed 320x180 --data "$run" <&"$empty_input_fd" >"$scratch/out" \
    2>"$scratch/err"
  local status=$?
  local seconds=$((SECONDS - started))
  [ "$status" -eq 1 ] || fail "$name: ended with status $status, not 1 ($(tail -n 3 "$scratch/err"))"
  grep -q -E -- "$pattern" "$scratch/err" ||
    fail "$name: no line like '$pattern' on standard error: $(cat "$scratch/err")"
  ! grep -q 'ms/frame' "$scratch/out" || fail "$name: frames were drawn"
  local error
  # A shader broken on purpose is to be shown by the compiler's own errors; no other.
  if error=$(gl_error_in --not-compiler "$scratch/out" "$scratch/err"); then
    fail "$name: a GL error: $error"
  fi
  echo "$name: status $status after $seconds s: $(grep -m 1 -E -- "$pattern" "$scratch/err")"
}

case_ "a shader missing" '^shader/ShadowMapping\.fragmentshader: No such file or directory$' \
  'rm shader/ShadowMapping.fragmentshader'
case_ "a shader with a syntax error" '^shader/DepthRTT\.vertexshader: .*error' \
  'printf "this is not GLSL(\n" >>shader/DepthRTT.vertexshader'
case_ "the compute shader with a syntax error" '^shader/NewParticle\.computeshader: .*error' \
  'printf "this is not GLSL(\n" >>shader/NewParticle.computeshader'
case_ "the compute shader missing" '^shader/NewParticle\.computeshader: No such file or directory$' \
  'rm shader/NewParticle.computeshader'
case_ "a model missing" '^objects/shelfM\.obj: No such file or directory$' 'rm objects/shelfM.obj'
case_ "a model path that is a folder" '^objects/cardboardM\.obj: is not a regular file$' \
  'rm objects/cardboardM.obj && mkdir objects/cardboardM.obj'
case_ "a model with a bad face" '^objects/shipM\.obj: line [0-9]+: ' \
  'printf "f 1 2 3\n" >>objects/shipM.obj'
case_ "an empty model" '^objects/toycarM\.obj: is empty$' ': >objects/toycarM.obj'
case_ "a model of binary bytes" '^objects/airplaneM\.obj: binary data at line 1$' \
  'head -c 4096 texture/uvmap_suzanne.DDS >objects/airplaneM.obj'
case_ "a model of comments alone" '^objects/book_setM\.obj: holds no faces$' \
  'printf "# exported without its faces\n\n# nothing else\n" >objects/book_setM.obj'
case_ "the DDS texture missing" '^texture/uvmap_suzanne\.DDS: No such file or directory$' \
  'rm texture/uvmap_suzanne.DDS'
case_ "the DDS texture truncated" '^texture/uvmap_suzanne\.DDS: the file ends inside its 128-byte header' \
  'head -c 100 texture/uvmap_suzanne.DDS >cut && mv cut texture/uvmap_suzanne.DDS'
case_ "an image of garbage bytes" '^texture/shelf/wood\.jpg: cannot be decoded \(.+\)$' \
  'printf "not a picture at all %.0s" $(seq 1 50) >texture/shelf/wood.jpg'
case_ "an image wider than the driver takes" \
  '^texture/shelf/wood\.jpg: 65535 x 1 pixels, larger than [0-9]+, the largest texture this OpenGL driver takes$' \
  'cp "$fixtures/grey-65535x1.png" texture/shelf/wood.jpg'
case_ "a DDS texture wider than the driver takes" \
  '^texture/uvmap_suzanne\.DDS: 65536 x [0-9]+ pixels, larger than [0-9]+, the largest texture' \
  'printf "\000\000\001\000" | dd of=texture/uvmap_suzanne.DDS bs=1 seek=16 conv=notrunc 2>/dev/null'
case_ "two files at once, each named" '^texture/ship/ship\.jpg: No such file or directory$' \
  'rm texture/ship/ship.jpg objects/planM.obj'
[ "$(grep -c '^objects/planM\.obj: ' "$scratch/err")" -eq 1 ] ||
  fail "the plane, loaded twice, is not named once: $(cat "$scratch/err")"
case_ "an oversized image, an empty model and a binary model at once" \
  '^objects/toycarM\.obj: is empty$' \
  'cp "$fixtures/grey-65535x1.png" texture/ship/ship.jpg && : >objects/toycarM.obj &&
   printf "\x7fELF\002\001\001\000" >objects/warshipM.obj'
# The lines naming data files (the window library may add lines of its own on some systems).
mapfile -t lines < <(grep -E '^(shader|objects|texture)/' "$scratch/err")
[ "${#lines[@]}" -eq 3 ] &&
  [[ ${lines[0]} == "texture/ship/ship.jpg: 65535 x 1 pixels, larger than "* ]] &&
  [ "${lines[1]}" = "objects/toycarM.obj: is empty" ] &&
  [ "${lines[2]}" = "objects/warshipM.obj: binary data at line 1" ] ||
  fail "the three files are not named one line each, in load order: $(cat "$scratch/err")"
exit $failed
