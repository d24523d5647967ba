#!/usr/bin/env bash
# demo_benchmark.sh COMMAND...: the demo's benchmark (COMMAND, e.g. room_demo or wine
# room_demo.exe, run from the build folder under a display). Two 30-frame runs end with
# status 0 and the summary line; each CSV has the header and 30 rows at tour times k/30 s
# with all 100000 flakes alive, CPU and GPU time in every frame; the two runs' last frames are the same picture, of the room. A
# start later in the tour times frames where the snow moves. In free look, without mouse
# motion, frames a second apart match, in a focused window and in an unfocused full screen.
# No run prints a GL error. Values beyond the parser's or the driver's limits end with status
# 2 and one line; a CSV that cannot be written, with status 1, before any window opens.
set -u
. "$(dirname "$0")/lib.sh"
need_x_display
files=(benchmark-test-a.csv benchmark-test-b.csv benchmark-test-c.csv benchmark-test-a.png
       benchmark-test-b.png benchmark-test-30.png benchmark-test-31.png)
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err" "${files[@]}"' EXIT
summary='^frames [0-9]+, median [0-9.]+ ms, mean [0-9.]+ ms, p95 [0-9.]+ ms, p99 [0-9.]+ ms, max [0-9.]+ ms, [0-9.]+ frames/s$'
header='frame,tour_s,wall_ms,cpu_ms,gpu_shadow_ms,gpu_shaded_ms,gpu_particle_draw_ms,gpu_particle_step_ms,flakes'

# check_csv FILE ROWS FIRST: the header, then ROWS rows of frames FIRST, FIRST+1, ... at tour
# time frame/30, every time a number of milliseconds, and prints the largest particle-step GPU
# time. Every frame took wall time and CPU time, and its shadow, shaded and particle-draw
# passes GPU time. The particle step runs from 13.7 s of tour on (particleStartDelay in
# app/demo.h): from 13.8 s on its GPU time must be more than 0. The flakes: every one of the
# 100000 is seeded before the first frame, and a step writes every flake it reads (one that
# settles or runs out of life starts again at the top: shader/NewParticle.computeshader), so
# every row has exactly 100000.
# (Before 13.7 s the step makes no GL call, yet llvmpipe reports about the particle draw's
# time for it: its query is not checked there, and on llvmpipe a step that never runs still
# shows a time.)
check_csv() {
  tr -d '\r' <"$1" | awk -F, -v rows="$2" -v first="$3" -v header="$header" '
    NR == 1 { if ($0 != header) { print "header is \"" $0 "\""; bad = 1 }; next }
    {
      k = NR - 2
      if (NF != 9) { print "row " k " has " NF " fields"; bad = 1 }
      if ($1 != first + k) { print "row " k " is frame " $1; bad = 1 }
      d = $2 - (first + k) / 30; if (d < 0) d = -d
      if (d > 1e-6) { print "frame " $1 " at tour time " $2 ", not " (first + k) / 30; bad = 1 }
      for (f = 3; f <= 8; ++f) if ($f !~ /^[0-9]+(\.[0-9]+)?$/ || $f + 0 < 0) {
        print "frame " $1 ": field " f " is \"" $f "\""; bad = 1
      }
      if ($3 + 0 <= 0) { print "frame " $1 " took no wall time"; bad = 1 }
      if ($4 + 0 <= 0) { print "frame " $1 " took no CPU time"; bad = 1 }
      for (f = 5; f <= 7; ++f) if ($f + 0 <= 0) {
        print "frame " $1 ": no GPU time in field " f; bad = 1
      }
      if ($2 + 0 >= 13.8 && $8 + 0 <= 0) {
        print "frame " $1 " at " $2 " s: the particle step took no GPU time"; bad = 1
      }
      if ($9 != 100000) { print "frame " $1 " has " $9 " flakes, not all 100000"; bad = 1 }
      if ($8 + 0 > step) step = $8 + 0
    }
    END {
      if (NR - 1 != rows) { print NR - 1 " rows, not " rows; bad = 1 }
      if (!bad) print "step " step
      exit bad
    }'
}

# ---- Two runs of the tour's first second ----
for run in a b; do
  "$@" --benchmark=30 --csv "benchmark-test-$run.csv" --screenshot "benchmark-test-$run.png" \
    </dev/null >"$out" 2>"$err"
  status=$?
  [ "$status" -eq 0 ] || { fail "run $run ended with status $status"; cat "$err"; }
  if error=$(gl_error_in "$out" "$err"); then fail "run $run printed a GL error: $error"; fi
  last=$(tr -d '\r' <"$out" | tail -n 1)
  [[ "$last" =~ $summary ]] || fail "run $run's last line is \"$last\""
  [[ "$last" == "frames 30, "* ]] || fail "run $run summed up \"$last\""
  tr -d '\r' <"$out" | grep -q '^renderer: ' || fail "run $run did not name the renderer"
  check=$(check_csv "benchmark-test-$run.csv" 30 0) || fail "run $run's CSV: $check"
  # The figures from the CSV, as the demo sums them up.
  echo "run $run: $(benchmark_summary "benchmark-test-$run.csv")"
done
cmp -s benchmark-test-a.png benchmark-test-b.png ||
  fail "the two runs' last frames differ"
# Two read-backs of an empty buffer would be equal too: the frame must show the room, which has
# thousands of colours.
colours=$(identify -format '%k' benchmark-test-a.png)
[ "${colours:-0}" -ge 1000 ] || fail "the last frame has $colours colours: not the room"

# ---- Frames where the snow moves ----
"$@" --benchmark=5 --benchmark-from 14 --csv benchmark-test-c.csv --windowed 640x480 \
  </dev/null >"$out" 2>"$err"
status=$?
[ "$status" -eq 0 ] || { fail "the run from 14 s ended with status $status"; cat "$err"; }
if error=$(gl_error_in "$out" "$err"); then fail "the run from 14 s printed a GL error: $error"; fi
if check=$(check_csv benchmark-test-c.csv 5 420); then
  echo "from 14 s: particle step up to $check ms"
else
  fail "the CSV from 14 s: $check"
fi

# ---- Free look stands still without mouse motion ----
# Frames at 30 s and 31 s, the first second of free look, look the same way whether the
# window has the focus (a window, which the window library focuses as it opens) or not (full
# screen, which nothing focuses on a display without a window manager). Only the snow moves:
# a few hundred flakes change a few pixels, where a camera turning on its own changes nearly
# all of them.
for mode in "--windowed 640x360" "full screen"; do
  options=(--particles 500)
  [ "$mode" = "full screen" ] || options+=($mode)
  for at in 30 31; do
    "$@" --benchmark=1 --benchmark-from "$at" "${options[@]}" --csv benchmark-test-c.csv \
      --screenshot "benchmark-test-$at.png" </dev/null >"$out" 2>"$err"
    status=$?
    [ "$status" -eq 0 ] || { fail "$mode, from $at s: status $status"; cat "$err"; }
    if error=$(gl_error_in "$out" "$err"); then fail "$mode, from $at s: a GL error: $error"; fi
  done
  pixels=$(identify -format '%w*%h' benchmark-test-30.png)
  pixels=$((pixels))
  moved=$(compare -metric AE -fuzz 2% benchmark-test-30.png benchmark-test-31.png null: 2>&1 |
          cut -d' ' -f1)
  echo "$mode: $moved of $pixels pixels differ between 30 s and 31 s"
  [ "$((moved * 200))" -le "$pixels" ] ||
    fail "$mode: the camera turned without mouse motion ($moved of $pixels pixels differ)"
done

# ---- Refusals: one line each ----
# The demo's own lines start with its name; a system library may add lines of its own (Mesa
# on Debian 13 warns of an unset XDG_RUNTIME_DIR in a bare root file system).
# check_refusal STATUS TEXT COMMAND...: named by its last two words.
check_refusal() {
  local expected=$1 pattern=$2
  shift 2
  refused --own "'${*: -2}'" "$expected" "$pattern" "$@"
  echo "status $refusal_status: $refusal_message"
}
check_refusal 2 "for --particles" "$@" --benchmark=1 --particles 0
check_refusal 2 "for --samples" "$@" --benchmark=1 --samples 3
check_refusal 2 "largest depth map" "$@" --benchmark=1 --shadow-map-size 100000
check_refusal 2 "most flakes" "$@" --benchmark=1 --particles 2000000000
check_refusal 2 "option of --benchmark" "$@" --csv x.csv
check_refusal 1 "cannot write no-such-folder/x.csv" "$@" --benchmark=1 --csv no-such-folder/x.csv
exit $failed
