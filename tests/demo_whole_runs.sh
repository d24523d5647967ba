#!/usr/bin/env bash
# demo_whole_runs.sh DEMO WINDOW_STATE: whole runs of the interactive demo in a 160x90 window
# on the suite's display, and of short headless benchmarks:
#   - --vsync on and off, --samples 0, 2 and 8: the window's demo prints frame reports and
#     ends with status 0 on Escape; a 3-frame benchmark ends with status 0, its header names
#     the vsync asked for, and its settings line reports at least the samples asked for; a
#     count beyond the driver's most (8 on llvmpipe, which offers 4) is refused with status 2
#     and the one line naming its most, in a window and headless;
#   - the window closed as a window manager closes it (WM_DELETE_WINDOW, sent by WINDOW_STATE,
#     tests/x11_window_state.c, as Xvfb has no window manager): status 0, as with Escape;
#   - the window minimised (unmapped and marked iconic, as a window manager does), then
#     restored: the demo still runs, frame reports come again, and Escape ends it with 0;
#   - no run prints a GL debug message of type Error.
set -u
. "$(dirname "$0")/lib.sh"
[ $# -eq 2 ] || { echo "usage: demo_whole_runs.sh DEMO WINDOW_STATE"; exit 1; }
need_x_display
need_tools xdotool
demo=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
window_state=$2
scratch=$(mktemp -d)
trap 'demo_kill; rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
headless=(env -u DISPLAY -u WAYLAND_DISPLAY)

# the_window: prints the demo's window (by its process id), waiting 30 s at most.
the_window() {
  local _ id
  for _ in $(seq 1 150); do
    id=$(xdotool search --pid "$demo_pid" 2>/dev/null | tail -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}

# ended NAME: waits for the demo's end and checks status 0 and no GL error.
ended() {
  demo_end 60 || fail "$1: the demo did not end within 60 s"
  check_status 0 "$demo_status" "$1: status $demo_status: $(tail -n 2 err)"
  if error=$(gl_error_in out err); then fail "$1: a GL error: $error"; fi
}

# windowed NAME OPTIONS...: the window's demo with OPTIONS until a frame report, then Escape.
windowed() {
  local name=$1
  shift
  demo_start -e err out "$demo" --windowed 160x90 "$@"
  demo_wait_for out "$frame_report" 1 60 || fail "$name: no frame report: $(tail -n 2 err)"
  the_window >/dev/null && xdotool windowfocus --sync "$(the_window)" 2>/dev/null
  send_key Escape
  ended "$name"
  echo "$name: status $demo_status after $(demo_lines out "$frame_report") frame reports"
}

# benchmark NAME OPTIONS...: a 3-frame headless benchmark; sets settings to its output file.
benchmark() {
  local name=$1 status=0
  shift
  timeout 120 "${headless[@]}" "$demo" --benchmark=3 --size 64x36 --csv b.csv "$@" </dev/null \
    >bench.out 2>bench.err || status=$?
  check_status 0 "$status" "$name benchmark: status $status: $(tail -n 2 bench.err)"
  if error=$(gl_error_in bench.out bench.err); then fail "$name benchmark: a GL error: $error"; fi
}

for vsync in on off; do
  windowed "--vsync $vsync" --vsync "$vsync"
  benchmark "--vsync $vsync" --vsync "$vsync"
  grep -q "; vsync: $vsync\$" bench.out ||
    fail "--vsync $vsync: the benchmark's header says $(grep -o 'vsync: .*' bench.out)"
done
for samples in 0 2 8; do
  # A driver that offers fewer (llvmpipe offers 4) refuses it with its most; one that offers
  # as many runs it.
  most=$("${headless[@]}" "$demo" --benchmark=1 --size 64x36 --csv b.csv --samples "$samples" \
         </dev/null 2>&1 >/dev/null | sed -n 's/^room_demo: --samples [0-9]* is more than \([0-9]*\), the most samples per pixel this OpenGL driver offers$/\1/p')
  if [ -n "$most" ]; then
    echo "--samples $samples: refused, this driver offers at most $most"
    [ "$most" -lt "$samples" ] || fail "--samples $samples refused with a most of $most"
    refused --own "--samples $samples" 2 "--samples $samples is more than $most, *" \
      "${headless[@]}" "$demo" --benchmark=1 --size 64x36 --csv b.csv --samples "$samples"
    refused --own "--samples $samples in a window" 2 "--samples $samples is more than $most, *" \
      "$demo" --windowed 160x90 --samples "$samples"
    continue
  fi
  windowed "--samples $samples" --samples "$samples"
  benchmark "--samples $samples" --samples "$samples"
  got=$(figure bench.out settings samples) || got=none
  asked=$(figure bench.out settings samples-asked) || asked=none
  echo "--samples $samples: the benchmark drew $got samples per pixel, $asked asked"
  [ "$asked" = "$samples" ] || fail "--samples $samples: the settings say $asked asked"
  [[ "$got" =~ ^[0-9]+$ ]] && [ "$got" -ge "$samples" ] ||
    fail "--samples $samples: the settings say $got samples per pixel"
done

# ---- Closed by the window manager ----
demo_start -e err out "$demo" --windowed 160x90
demo_wait_for out "$frame_report" 1 60 || fail "close: no frame report: $(tail -n 2 err)"
window=$(the_window) || fail "close: the demo's window was not found"
"$window_state" close "$window" || fail "close: WINDOW_STATE failed"
ended "closed by the window manager"
echo "closed by the window manager: status $demo_status"

# ---- Minimised, then restored ----
demo_start -e err out "$demo" --windowed 160x90
demo_wait_for out "$frame_report" 1 60 || fail "minimise: no frame report: $(tail -n 2 err)"
window=$(the_window) || fail "minimise: the demo's window was not found"
"$window_state" iconify "$window" || fail "minimise: WINDOW_STATE failed"
sleep 2
kill -0 "$demo_pid" 2>/dev/null || fail "minimise: the demo ended while minimised"
before=$(demo_lines out "$frame_report")
"$window_state" restore "$window" || fail "restore: WINDOW_STATE failed"
demo_wait_for out "$frame_report" $((before + 2)) 60 ||
  fail "restore: no frame reports after the window came back"
xdotool windowfocus --sync "$window" 2>/dev/null
send_key Escape
ended "minimised and restored"
echo "minimised and restored: status $demo_status; $before frame reports before the restore," \
  "$(demo_lines out "$frame_report") in all"
exit $failed
