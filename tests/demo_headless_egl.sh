#!/usr/bin/env bash
# demo_headless_egl.sh DEMO EGL_HIDE: the headless context's ways and failure lines, against
# the real driver (Mesa's EGL), each run a one-frame 64x36 benchmark drawn headless. The
# driver's own variables give a driver that offers only OpenGL 3.3, an EGL with no vendor and
# one whose driver cannot be loaded; EGL_HIDE (tests/egl_hide.c, preloaded) takes away a
# client extension, an entry point or the devices, to reach the lines no variable of Mesa's
# reaches and the fallback to an EGL device (Mesa offers its surfaceless platform whatever its
# variables say: MESA_LOADER_DRIVER_OVERRIDE, LIBGL_ALWAYS_SOFTWARE, EGL_PLATFORM and
# GALLIUM_DRIVER leave it offered, or break both ways alike).
#   - a failure: status 255, nothing drawn, no CSV left, and one line on standard error
#     besides Mesa's own "libEGL warning:" lines (and the empty lines it adds), naming what each way answered;
#   - a context made another way (an EGL device; a config chosen where the display needs one):
#     status 0, the header names the way, and the frame is the surfaceless platform's, byte
#     for byte.
set -u
. "$(dirname "$0")/lib.sh"
[ $# -eq 2 ] || { echo "usage: demo_headless_egl.sh DEMO EGL_HIDE"; exit 1; }
demo=$1
hide=$2
[ -x "$demo" ] || { echo "no demo at $demo"; exit 1; }
[ -f "$hide" ] || { echo "no EGL_HIDE library at $hide"; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
: >"$scratch/empty.json"
run_options=(--benchmark=1 --size 64x36 --screenshot "$scratch/frame.png" --csv "$scratch/frames.csv")
# The preloaded library comes before a sanitizer's runtime in a sanitized build; the rest of
# the sanitizer's options (no leak check of the GL driver's few bytes) stay as given.
preload=(LD_PRELOAD="$hide" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0")
line_start="Failed to create a headless OpenGL 4.5 context through EGL: "

# run WHERE ENV...: runs the benchmark with ENV, with no display (WHERE "no display") or on the
# suite's display with --window-system headless ("--window-system headless"); sets status.
run() {
  local where=$1
  shift
  rm -f "$scratch/frame.png" "$scratch/frames.csv"
  local command=(env -u DISPLAY -u WAYLAND_DISPLAY "$@" "$demo" "${run_options[@]}")
  if [ "$where" = "--window-system headless" ]; then
    need_x_display "for the runs with --window-system headless"
    command=(env -u WAYLAND_DISPLAY DISPLAY="$DISPLAY" "$@" "$demo" --window-system headless
             "${run_options[@]}")
  fi
  status=0
  timeout 120 "${command[@]}" </dev/null >"$scratch/out" 2>"$scratch/err" || status=$?
}

# refused_by NAME WHERE WHY ENV...: the context is not made; the line is line_start WHY.
refused_by() {
  local name=$1 where=$2 why=$3
  shift 3
  run "$where" "$@"
  local own
  own=$(grep -v -e '^libEGL warning: ' -e '^$' "$scratch/err")
  echo "$name ($where): status $status: $own"
  check_status 255 "$status" "$name: status $status, not 255"
  [ "$own" = "$line_start$why" ] ||
    fail "$name: standard error is not the one line \"$line_start$why\": $own"
  ! grep -q -E '^(settings|frame|written): ' "$scratch/out" || fail "$name: the benchmark ran"
  [ ! -e "$scratch/frames.csv" ] || fail "$name: a CSV was left"
}

# made_by NAME WAY ENV...: the context is made, the header says "(EGL 1.5, WAY)", and the frame
# is the reference's.
made_by() {
  local name=$1 way=$2
  shift 2
  run "no display" "$@"
  local header
  header=$(grep -m 1 '^window: ' "$scratch/out")
  echo "$name: status $status: $header"
  check_status 0 "$status" "$name: status $status: $(tail -n 2 "$scratch/err")"
  [[ "$header" == *"off-screen on headless (EGL "*", "$way"); "* ]] ||
    fail "$name: the header does not name $way: $header"
  if error=$(gl_error_in "$scratch/out" "$scratch/err"); then fail "$name: a GL error: $error"; fi
  if [ -n "${reference:-}" ]; then
    cmp -s "$scratch/frame.png" "$reference" ||
      fail "$name: the frame differs from the surfaceless platform's"
  fi
}

# ---- The reference: Mesa's surfaceless platform ----
reference=""
made_by "surfaceless platform" "Mesa's surfaceless platform"
[ -s "$scratch/frame.png" ] && cp "$scratch/frame.png" "$scratch/reference.png" ||
  fail "the reference run wrote no frame"
reference=$scratch/reference.png

# ---- Contexts made another way ----
made_by "no surfaceless platform: an EGL device" "EGL device 1 of [0-9]*" "${preload[@]}" \
  EGL_HIDE_EXTENSIONS=EGL_MESA_platform_surfaceless
made_by "no EGL devices: the surfaceless platform" "Mesa's surfaceless platform" "${preload[@]}" \
  EGL_HIDE_EXTENSIONS=EGL_EXT_platform_device
made_by "a display that needs a config" "Mesa's surfaceless platform" "${preload[@]}" \
  "EGL_HIDE_EXTENSIONS=EGL_KHR_no_config_context EGL_MESA_configless_context"

# ---- The failure lines ----
bad_match="no OpenGL 4.5 core context: EGL_BAD_MATCH"
for where in "no display" "--window-system headless"; do
  refused_by "a driver of OpenGL 3.3" "$where" \
    "surfaceless platform: $bad_match; EGL device 1: $bad_match" MESA_GL_VERSION_OVERRIDE=3.3
done
refused_by "OpenGL 3.3, no surfaceless platform" "no display" \
  "surfaceless platform: not offered; EGL device 1: $bad_match" MESA_GL_VERSION_OVERRIDE=3.3 \
  "${preload[@]}" EGL_HIDE_EXTENSIONS=EGL_MESA_platform_surfaceless
refused_by "no EGL vendor file" "no display" \
  "surfaceless platform: not offered; EGL devices: not offered" \
  __EGL_VENDOR_LIBRARY_FILENAMES="$scratch/missing.json"
refused_by "an empty EGL vendor file" "--window-system headless" \
  "surfaceless platform: not offered; EGL devices: not offered" \
  __EGL_VENDOR_LIBRARY_FILENAMES="$scratch/empty.json"
# Mesa 22's EGL finds its driver through LIBGL_DRIVERS_PATH, Mesa 25's is linked in: the
# driver that cannot be loaded is the preloaded EGL's, on every Mesa.
refused_by "no driver to load" "no display" \
  "surfaceless platform: eglInitialize: EGL_NOT_INITIALIZED; EGL device 1: eglInitialize: EGL_NOT_INITIALIZED" \
  "${preload[@]}" EGL_HIDE_DRIVER=1
refused_by "no surfaceless platform, no devices" "no display" \
  "surfaceless platform: not offered; EGL devices: none found" "${preload[@]}" \
  EGL_HIDE_EXTENSIONS=EGL_MESA_platform_surfaceless EGL_HIDE_DEVICES=1
refused_by "no context without a surface" "no display" \
  "surfaceless platform: no context without a surface (EGL_KHR_surfaceless_context); EGL device 1: no context without a surface (EGL_KHR_surfaceless_context)" \
  "${preload[@]}" EGL_HIDE_EXTENSIONS=EGL_KHR_surfaceless_context
refused_by "no client extensions" "no display" \
  "this EGL offers no platforms (no client extensions)" "${preload[@]}" \
  EGL_HIDE_CLIENT_EXTENSIONS=1
refused_by "no eglGetPlatformDisplayEXT" "--window-system headless" \
  "this EGL cannot choose a platform" "${preload[@]}" EGL_HIDE_PROCS=eglGetPlatformDisplayEXT
exit $failed
