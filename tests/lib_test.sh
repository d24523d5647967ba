#!/usr/bin/env bash
# lib_test.sh: the shell library of the tests and rigs (tests/lib.sh) on stand-ins for the demo
# (small shell commands and made-up logs), so that a fault in it cannot hide a fault of the
# demo: the GL error scan finds each kind of error line and only those, the refusal check
# turns down every way of not refusing, the waits keep their time limits, the frame comparison
# and the benchmark summary give their figures, and keys reach a key client. Needs xvfb-run,
# Xvfb, xdotool and ImageMagick; starts displays of its own.
set -u
lib=$(cd "$(dirname "$0")" && pwd)/lib.sh
# shellcheck source=lib.sh
. "$lib"
need_tools xvfb-run Xvfb xdotool convert
scratch=$(mktemp -d)
trap 'demo_kill; key_client_stop; rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1

# expect NAME EXPECTED_STATUS COMMAND...: COMMAND (a function of the library, run in a subshell
# so that its own failures stay apart from this test's) must end with EXPECTED_STATUS.
expect() {
  local name=$1 expected=$2 status=0
  shift 2
  ("$@") >"$scratch/said" 2>&1 || status=$?
  if [ "$status" -eq "$expected" ]; then
    echo "$name: status $status"
  else
    fail "$name: status $status, not $expected; it said: $(cat "$scratch/said")"
  fi
}
# said TEXT: the last expect's command said TEXT.
said() { grep -qF -- "$1" "$scratch/said" || fail "expected '$1' in: $(cat "$scratch/said")"; }

# ---- fail ----
expect "fail goes on" 0 bash -c '. "$0"; fail "a fault"; echo "failed=$failed"' "$lib"
said "FAILED: a fault"
said "failed=1"

# ---- The GL error scan ----
printf 'Debug message (7): a bad call\nSource: API\nType: Error\nSeverity: high\n' >api.log
printf 'Debug message (8): a bad call\r\nSource: API\r\nType: Error\r\nSeverity: high\r\n' >crlf.log
printf 'Debug message (9): line 1: syntax\nSource: Shader Compiler\nType: Error\n' >compiler.log
cat compiler.log api.log >compiler-then-api.log
printf 'Debug message (1): slow\nSource: API\nType: Performance\nSeverity: medium\n' >other.log
printf 'Loading OBJ\n12.0 ms/frame Type: Error\n' >run-on.log
printf 'renderer: llvmpipe\n40.0 ms/frame\n' >clean.log
expect "an API error" 0 gl_error_in api.log
said "Debug message (7): a bad call"
expect "an error in CRLF lines" 0 gl_error_in crlf.log
said "Debug message (8): a bad call"
expect "an error in the second file" 0 gl_error_in clean.log api.log
expect "an error line run into another" 0 gl_error_in run-on.log
expect "a compiler error" 0 gl_error_in compiler.log
expect "a compiler error, left out" 1 gl_error_in --not-compiler compiler.log
expect "an API error after a compiler error" 0 gl_error_in --not-compiler compiler-then-api.log
said "Debug message (7): a bad call"
expect "another type" 1 gl_error_in other.log clean.log
expect "no file" 1 gl_error_in no-such.log
count=$(gl_error_count api.log crlf.log compiler-then-api.log other.log run-on.log no-such.log)
[ "$count" = 5 ] || fail "gl_error_count counted $count errors, not 5"
[ "$(gl_error_count clean.log)" = 0 ] || fail "gl_error_count found errors in a clean log"

# ---- The refusal check ----
# shellcheck disable=SC2317  # run by the commands below, through export -f
refusal() {  # STATUS STDERR_LINES... : a stand-in that refuses so
  local status=$1
  shift
  printf '%s\n' "$@" >&2
  exit "$status"
}
export -f refusal
expect "a refusal" 0 refused "'x'" 2 "give a number" bash -c 'refusal 2 "room_demo: give a number"'
expect "status 0 is no refusal" 1 refused "'x'" 2 "give a number" \
  bash -c 'refusal 0 "room_demo: give a number"'
said "'x' ended with status 0, not 2"
expect "another status" 1 refused "'x'" 2 "give a number" \
  bash -c 'refusal 1 "room_demo: give a number"'
expect "two lines" 1 refused "'x'" 2 "give a number" \
  bash -c 'refusal 2 "room_demo: give a number" "room_demo: and more"'
said "'x' wrote 2 lines on standard error, not one"
expect "no line" 1 refused "'x'" 2 "give a number" bash -c 'exit 2'
expect "another line" 1 refused "'x'" 2 "give a number" bash -c 'refusal 2 "room_demo: no"'
said "'x': the line does not say 'give a number': room_demo: no"
expect "a line on standard output too" 1 refused "'x'" 2 "give a number" \
  bash -c 'echo "Loading OBJ"; refusal 2 "room_demo: give a number"'
said "'x' wrote to standard output: Loading OBJ"
expect "others' lines left out" 0 refused --own "'x'" 2 "give a number" \
  bash -c 'refusal 2 "MESA: a warning" "room_demo: give a number"'
expect "two lines of its own" 1 refused --own "'x'" 2 "give a number" \
  bash -c 'refusal 2 "room_demo: give a number" "MESA: a warning" "room_demo: again"'
said "'x' wrote 2 lines of its own on standard error, not one"
expect "no line of its own" 1 refused --own "'x'" 2 "give a number" \
  bash -c 'refusal 2 "MESA: give a number"'
expect "a glob in the text" 0 refused "'x'" 1 "has no shader/*--data DIR" \
  bash -c 'refusal 1 "room_demo: data has no shader/; give --data DIR"'
# A program that waits for a key hangs on the open empty pipe, and is stopped at the limit.
refusal_seconds=2 expect "waiting for a key" 1 refused "'x'" 2 "give a number" \
  bash -c 'read -r _; refusal 2 "room_demo: give a number"'
said "'x' ended with status 124, not 2"

# ---- Starting, waiting for lines, the end and its time limit ----
demo_start log.txt bash -c 'echo "renderer: stand-in"; sleep 0.5; printf "40.0 ms/frame\r\n";
                            sleep 0.5; echo "41.0 ms/frame"; exec sleep 30'
demo_wait_for log.txt "$frame_report" 2 20 || fail "two frame-time reports were not seen"
[ "$(demo_lines log.txt "$frame_report")" = 2 ] || fail "not two frame-time reports counted"
started=$SECONDS
if demo_wait_for log.txt "$frame_report" 3 2; then fail "a third report was seen"; fi
[ $((SECONDS - started)) -le 10 ] || fail "the wait for a third report took $((SECONDS - started)) s"
started=$SECONDS
if demo_end 2; then fail "demo_end did not fail on a program that does not end"; fi
[ $((SECONDS - started)) -le 15 ] || fail "demo_end took $((SECONDS - started)) s for a 2 s limit"
kill -0 "$demo_pid" 2>/dev/null && fail "demo_end left the program running"
[ "$demo_status" -ne 0 ] || fail "a program ended at the limit has status 0"
demo_start -C "$scratch" -e err.txt out.txt bash -c 'echo out; echo err >&2; exit 3'
started=$SECONDS
if demo_wait_for out.txt '^never$' 1 60; then fail "a line that never came was seen"; fi
[ $((SECONDS - started)) -le 10 ] || fail "the wait went on $((SECONDS - started)) s after the end"
demo_end 10 || fail "demo_end failed on a program that ended"
[ "$demo_status" = 3 ] || fail "demo_end gave status $demo_status, not 3"
[ "$(cat out.txt)" = out ] && [ "$(cat err.txt)" = err ] || fail "standard error not apart"
printf 'Paused (P resumes)\r\nThe tour starts again.\n' >keys-log.txt
[ "$(demo_lines keys-log.txt 'Paused \(P resumes\)$')" = 1 ] ||
  fail "an escaped parenthesis in a pattern does not match: $(demo_lines keys-log.txt 'Paused \(P resumes\)$')"
[ "$(demo_lines keys-log.txt 'again\.$')" = 1 ] || fail "an escaped dot does not match"
[ "$(demo_lines no-such-log.txt 'again')" = 0 ] || fail "a missing log has lines"
expect "check_status, the same" 0 check_status 3 3 "unused"
expect "check_status, another" 1 check_status 0 3 "the demo ended with status 3"
said "FAILED: the demo ended with status 3"

# ---- An empty input that stays open ----
empty_input
status=0
timeout 2 head -c 1 <&"$empty_input_fd" >/dev/null || status=$?
[ "$status" = 124 ] || fail "reading the empty input ended with status $status, not at the limit"

# ---- Keys through a key client ----
cat >client.sh <<'EOF'
#!/usr/bin/env bash
echo ready
while read -r keys; do
  echo "$keys" >>"$(dirname "$0")/keys.txt"
  [ "$keys" = refused ] && echo "no such key" || echo "ok $keys"
done
EOF
chmod +x client.sh
(
  key_client_start "$scratch/client.sh" || exit 1
  send_key Escape || exit 1
  send_key F11 || exit 1
  if send_key refused; then exit 1; fi
  key_client_stop
) >keys.log 2>&1 || fail "the key client path: $(cat keys.log)"
[ "$(tr '\n' ' ' <keys.txt 2>/dev/null)" = "Escape F11 refused " ] ||
  fail "the key client got: $(cat keys.txt 2>/dev/null)"
grep -q "FAILED: the key client did not send 'refused': no such key" keys.log ||
  fail "a key the client did not send passed: $(cat keys.log)"

# ---- The virtual display ----
size=$(virtual_display xdotool getdisplaygeometry 2>&1)
[ "$size" = "1920 1080" ] || fail "virtual_display gave a screen of '$size'"
size=$(virtual_display --screen 800x600x24 xdotool getdisplaygeometry 2>&1)
[ "$size" = "800 600" ] || fail "virtual_display --screen 800x600x24 gave '$size'"
(
  unset DISPLAY
  virtual_display --background || exit 1
  trap 'kill "$virtual_display_pid"' EXIT
  xdotool getdisplaygeometry
) >background.txt 2>&1
[ "$(cat background.txt)" = "1920 1080" ] ||
  fail "virtual_display --background gave: $(cat background.txt)"

# ---- The frame comparison ----
convert -size 320x180 xc:black black.png
convert black.png -fill white -draw 'rectangle 10,10 19,19' hundred.png   # 100 pixels
convert black.png -fill white -draw 'rectangle 10,10 14,14' twenty-five.png
convert black.png -fill 'rgb(5,5,5)' -draw 'rectangle 0,0 319,179' faint.png  # 5/255: within
read -r differing largest < <(frames_differ black.png hundred.png "$scratch")
[ "$differing $largest" = "100 255" ] || fail "frames_differ: $differing pixels, $largest, not 100 255"
frames_within_tolerance "$differing" && fail "100 of 57600 pixels passed"
read -r differing _ < <(frames_differ black.png twenty-five.png "$scratch")
frames_within_tolerance "$differing" || fail "25 of 57600 pixels ($differing) did not pass"
read -r differing largest < <(frames_differ black.png faint.png "$scratch")
[ "$differing $largest" = "0 5" ] || fail "a difference of 5/255 counted: $differing, $largest"
convert -size 1920x1080 xc:black big.png
convert big.png -fill white -draw 'rectangle 0,0 49,49' big-changed.png      # 2500 pixels
read -r differing _ < <(frames_differ --full big.png big-changed.png "$scratch")
[ "$differing" = 2500 ] || fail "frames_differ --full: $differing pixels, not 2500"
frames_within_tolerance "$differing" 2073600 && fail "2500 of 2073600 pixels passed"
frames_within_tolerance 2073 2073600 || fail "2073 of 2073600 pixels did not pass"
frames_within_tolerance "" && fail "no count passed"

# same_pixels: exact, decoded pixels; the PNG's bytes may differ.
convert big.png -define png:compression-level=1 PNG24:big-other-bytes.png
cmp -s big.png big-other-bytes.png && fail "same_pixels' case needs other bytes for the same pixels"
same_pixels big.png big-other-bytes.png || fail "same_pixels: the same pixels in other bytes differ"
convert big.png -fill 'rgb(0,0,1)' -draw 'point 1919,1079' big-one-off.png  # one pixel, 1/255
said=$(same_pixels big.png big-one-off.png) && fail "same_pixels: a pixel off by 1/255 passed"
[ "$said" = "1 of 1920x1080 pixels differ" ] || fail "same_pixels said '$said'"
said=$(same_pixels big.png black.png) && fail "same_pixels: pictures of two sizes passed"
[ "$said" = "the sizes differ: 1920x1080 and 320x180" ] || fail "same_pixels said '$said'"
same_pixels big.png no-such.png >/dev/null 2>&1 && fail "same_pixels: a missing picture passed"

# ---- The benchmark's summary from its CSV ----
{
  echo "frame,tour_s,wall_ms,cpu_ms,gpu_shadow_ms,gpu_shaded_ms,gpu_particle_draw_ms,gpu_particle_step_ms,flakes"
  for ms in 20 3 14 7 1 18 9 12 5 16 2 19 11 6 15 4 13 8 17 10; do
    printf '0,0.000000,%s.000,1.000,0.0000,0.0000,0.0000,0.0000,100000\r\n' "$ms"
  done
} >run.csv
summary=$(benchmark_summary run.csv)
expected="frames 20, median 10.000 ms, mean 10.500 ms, p95 19.000 ms, p99 20.000 ms, max 20.000 ms, 95.24 frames/s"
[ "$summary" = "$expected" ] || fail "benchmark_summary said '$summary', not '$expected'"
[ "$(benchmark_summary run.csv fps)" = 95.24 ] || fail "benchmark_summary fps: $(benchmark_summary run.csv fps)"
[ "$(benchmark_summary run.csv p95)" = 19.000 ] || fail "benchmark_summary p95: $(benchmark_summary run.csv p95)"
head -n 1 run.csv >empty.csv
if benchmark_summary empty.csv >/dev/null; then fail "a CSV without rows was summed up"; fi

# A figure from a line made for machines: the first such line, its KEY=VALUE, CRLF endings.
printf 'room_demo benchmark\r\nsettings: width=640 height=360 samples=4 samples-asked=4\r\nsettings: width=1 samples=0\r\n' >run.log
[ "$(figure run.log settings samples)" = 4 ] || fail "figure samples: '$(figure run.log settings samples)'"
[ "$(figure run.log settings width)" = 640 ] || fail "figure width: '$(figure run.log settings width)'"
if figure run.log settings depth >/dev/null; then fail "figure found a key the line lacks"; fi
if figure run.log result frames >/dev/null; then fail "figure found a line the log lacks"; fi

[ "$failed" -eq 0 ] && echo "lib_test: all checks passed"
exit "$failed"
