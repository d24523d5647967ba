#!/usr/bin/env bash
# demo_settings_refused.sh DEMO: --help lists every setting with its values and default, and
# an unknown setting or a value out of range ends the demo with status 2 and one line on
# standard error, before any window opens (the runs have no display: a window could not open).
set -u
. "$(dirname "$0")/lib.sh"
demo=$1
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
failed=0

env -u DISPLAY -u WAYLAND_DISPLAY "$demo" --help </dev/null >"$out" 2>"$err" ||
  fail "--help ended with status $?"
for expected in "--set NAME=VALUE" "view.shadow-map=on|off" "view.light-box=on|off" \
                "view.wireframe=on|off" "shadow.filter=single|nearest|tent" "shadow.bias=0..4" \
                "shadow.map-size=512..8192" "light.azimuth=-180..180" "light.elevation=1..90" \
                "snow.paused=on|off" "snow.flakes=N" "snow.size=0.25..4" "tour.speed=0.25..4" \
                "tour.free-look=on|off" "(default 36.87)" "(default 2048)" "(default single)" \
                "F2" "F3" "F4"; do
  grep -qF -- "$expected" "$out" || fail "--help does not mention '$expected'"
done

while IFS='|' read -r arguments expected; do
  # shellcheck disable=SC2086
  timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY "$demo" $arguments </dev/null >"$out" 2>"$err"
  status=$?
  [ "$status" -eq 2 ] || fail "$arguments: status $status, not 2"
  [ ! -s "$out" ] || fail "$arguments: wrote to standard output: $(cat "$out")"
  [ "$(wc -l <"$err")" -eq 1 ] || fail "$arguments: not one line: $(cat "$err")"
  grep -qF -- "$expected" "$err" || fail "$arguments: '$(cat "$err")' does not say '$expected'"
done <<'CASES'
--set view.shadowmap=on|unknown setting 'view.shadowmap' for --set
--benchmark=10 --set shadow.filter=soft|'soft' is not a value of shadow.filter
--set light.elevation=91|'91' is not a value of light.elevation
--video x.mp4 --set shadow.map-size=100|'100' is not a value of shadow.map-size
--set tour.speed=8|'8' is not a value of tour.speed
CASES
[ "$failed" -eq 0 ] && echo "the settings: listed in --help, refused in one line with status 2"
exit "$failed"
