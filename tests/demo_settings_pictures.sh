#!/usr/bin/env bash
# demo_settings_pictures.sh DEMO [STACK_RUNNER...]: headless benchmark frames with the
# settings. Every setting given at its default (as --help prints it) draws the same bytes as
# no --set at all; every setting changed, alone and all at once, draws without a GL debug
# message of type Error. With a runner (tools/gl-stack.sh zink), the runs go through it.
set -u
. "$(dirname "$0")/lib.sh"
demo=$1
shift
runner=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

frame() {  # frame NAME [--set ...]
  local name=$1
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY "${runner[@]}" "$demo" --benchmark=1 --benchmark-from 16 \
    --size 320x180 --csv "$work/$name.csv" --screenshot "$work/$name.png" "$@" \
    </dev/null >"$work/$name.log" 2>&1 || fail "$name: status $? ($(tail -1 "$work/$name.log"))"
  ! grep -q "Type: Error" "$work/$name.log" || fail "$name: GL error: $(grep "Type: Error" "$work/$name.log")"
}

# The defaults, read from --help's "(default X)".
defaults=()
while read -r name value; do
  defaults+=(--set "$name=$value")
done < <(env -u DISPLAY -u WAYLAND_DISPLAY "$demo" --help |
         awk 'match($0, /^  [a-z]+\.[a-z-]+=/) { name = substr($0, 3, RLENGTH - 3) }
              name != "" && match($0, /\(default [^)]+\)$/) {
                print name, substr($0, RSTART + 9, RLENGTH - 10); name = "" }')
[ "${#defaults[@]}" -ge 26 ] || fail "--help listed $(( ${#defaults[@]} / 2 )) settings with defaults"
frame own
frame defaults "${defaults[@]}"
cmp -s "$work/own.png" "$work/defaults.png" || fail "every default given draws other pixels"
! grep -q "^changed settings:" "$work/defaults.log" || fail "the defaults were printed as changed"

changed=(view.shadow-map=on view.light-box=on view.wireframe=on shadow.filter=nearest
         shadow.filter=tent shadow.bias=0 shadow.bias=3 shadow.map-size=512 shadow.map-size=8192
         light.azimuth=-120 light.elevation=80 snow.paused=on snow.flakes=5000 snow.size=3
         tour.speed=4 tour.free-look=on)
all=()
for setting in "${changed[@]}"; do
  frame "$setting" --set "$setting"
  grep -qF "changed settings: $setting" "$work/$setting.log" || fail "$setting: the header does not print it"
  cmp -s "$work/own.png" "$work/$setting.png" && fail "$setting: the same pixels as the defaults"
  all+=(--set "$setting")
done
frame all "${all[@]}"
[ "$failed" -eq 0 ] && echo "settings: defaults the same bytes, ${#changed[@]} changes drawn without GL errors"
exit "$failed"
