#!/usr/bin/env bash
# demo_benchmark_stops.sh DEMO: the benchmark stopped early, and its files failing at the end.
#   - Escape in its window (on the suite's display) and Ctrl+C (SIGINT, headless) stop a long
#     run: status 1, the line "the benchmark was stopped after N of M frames", and the CSV
#     still written with the N rows measured (N at least 1: the run was under way);
#   - the CSV or the screenshot written to a full disk (/dev/full): status 1 and one line of
#     the demo's own naming the file and the reason, the rest of the results still written;
#   - no run prints a GL debug message of type Error.
set -u
. "$(dirname "$0")/lib.sh"
[ $# -eq 1 ] || { echo "usage: demo_benchmark_stops.sh DEMO"; exit 1; }
need_x_display "for the window Escape is pressed in"
need_tools xdotool
demo=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
scratch=$(mktemp -d)
trap 'demo_kill; rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
headless=(env -u DISPLAY -u WAYLAND_DISPLAY)
frames=3000

# own_lines: the demo's own lines on standard error.
own_lines() { grep '^room_demo: ' err; }

# ---- Escape and Ctrl+C ----
# stop HOW COMMAND...: starts a long benchmark, waits for its settings line and a second of
# frames, stops it by HOW, and checks the end.
stop() {
  local how=$1
  shift
  demo_start -e err out "$@" --benchmark=$frames --csv stopped.csv
  demo_wait_for out '^settings: ' 1 60 || fail "$how: the benchmark did not start: $(tail -n 2 err)"
  sleep 1
  if [ "$how" = Escape ]; then send_key Escape; else kill -INT "$demo_pid"; fi
  demo_end 60 || fail "$how: the benchmark did not end within 60 s"
  local line rows
  line=$(own_lines)
  rows=$(($(wc -l <stopped.csv) - 1))
  echo "$how: status $demo_status: $line; the CSV has $rows rows"
  check_status 1 "$demo_status" "$how: status $demo_status, not 1"
  [[ "$line" =~ ^"room_demo: the benchmark was stopped after "([0-9]+)" of $frames frames"$ ]] ||
    fail "$how: the line is not the stop's: $line"
  local said=${BASH_REMATCH[1]:-none}
  [ "$said" = "$rows" ] || fail "$how: the line says $said frames, the CSV has $rows rows"
  [ "$rows" -ge 1 ] && [ "$rows" -lt "$frames" ] || fail "$how: $rows rows measured"
  grep -q "^written: $scratch/stopped.csv ($rows frames)\$" out ||
    fail "$how: the CSV was not reported written: $(grep '^written' out)"
  if error=$(gl_error_in out err); then fail "$how: a GL error: $error"; fi
}
stop Escape "$demo" --windowed 160x90
stop Ctrl+C "${headless[@]}" "$demo" --size 160x90

# ---- A full disk at the end ----
# full NAME LINE OPTIONS...: a short headless run whose file OPTIONS name /dev/full.
full() {
  local name=$1 expected=$2
  shift 2
  local status=0
  timeout 120 "${headless[@]}" "$demo" --benchmark=3 --size 64x36 "$@" </dev/null >out 2>err ||
    status=$?
  local line
  line=$(own_lines)
  echo "$name: status $status: $line"
  check_status 1 "$status" "$name: status $status, not 1"
  [ "$line" = "$expected" ] || fail "$name: the line is not \"$expected\": $line"
  grep -q '^frames 3, ' out || fail "$name: no summary: $(tail -n 1 out)"
  if error=$(gl_error_in out err); then fail "$name: a GL error: $error"; fi
}
full "the CSV on a full disk" "room_demo: cannot write /dev/full: No space left on device" \
  --csv /dev/full
full "the screenshot on a full disk" \
  "room_demo: cannot write /dev/full: No space left on device" --csv shot.csv \
  --screenshot /dev/full
[ "$(wc -l <shot.csv)" -eq 4 ] || fail "the screenshot's failure: the CSV has not 3 rows"
exit $failed
