# Sourced by the shell tests and by the tools that start the demo (room_demo, or the capture
# tool): what they have in common, as small functions. Safe under `set -euo pipefail` and
# `set -u`, and safe to source twice. The demo started with demo_start is the one the demo_*
# functions act on ($demo_pid); a Windows program's lines end in CRLF, which every reading
# function here takes as LF.
# Its variables are for the scripts that source it:
# shellcheck shell=bash disable=SC2034,SC2015

failed=${failed:-0}
# The line the demo prints once a second while it runs, as an extended regular expression.
frame_report=$' ms/frame\r?$'
# The virtual display's screen; virtual_display_command is its one spelling, as words, for
# the places where a function cannot run (another user's shell, as with su).
# -noreset: the server does not start afresh when its last client goes, so that a program
# that closes its window and opens another (a test process with two demos) never finds the
# display gone for a moment.
virtual_display_screen=1920x1080x24
virtual_display_command=(xvfb-run -a -s "-screen 0 $virtual_display_screen -noreset")
refusal_seconds=${refusal_seconds:-120}

# fail MESSAGE...: prints "FAILED: MESSAGE" and marks the run failed (failed=1); the script goes on, and ends with `exit $failed`.
fail() { echo "FAILED: $*"; failed=1; }

# need_x_display [WHAT]: ends the script (status 1) unless an X display is set, saying what needs it (WHAT, e.g. "for the X11 run").
need_x_display() {
  [ -n "${DISPLAY:-}" ] || { echo "needs an X display${1:+ $1} (run under xvfb-run)"; exit 1; }
}

# need_tools TOOL...: ends the script (status 1) naming the first TOOL that is not on PATH.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null ||
      { echo "$tool is not installed (bash tools/install-deps.sh)"; exit 1; }
  done
}

# virtual_display [--screen WxHxD] COMMAND... | virtual_display [--screen WxHxD] --background: runs COMMAND on a virtual X display (Xvfb, 1920x1080x24) of its own, or starts one for this shell (exports DISPLAY, sets virtual_display_pid: the caller ends it).
virtual_display() {
  local screen=$virtual_display_screen
  if [ "${1:-}" = --screen ]; then
    screen=$2
    shift 2
  fi
  if [ "${1:-}" != --background ]; then
    [ $# -gt 0 ] || { echo "usage: virtual_display [--screen WxHxD] COMMAND..." >&2; return 2; }
    xvfb-run -a -s "-screen 0 $screen -noreset" "$@"
    return
  fi
  # Xvfb chooses a free display number and writes it to the file given by -displayfd.
  local number _
  number=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$number" >/dev/null 2>&1 &
  virtual_display_pid=$!
  for _ in $(seq 1 50); do
    [ -s "$number" ] && break
    sleep 0.1
  done
  if [ ! -s "$number" ]; then
    rm -f "$number"
    echo "Xvfb did not start" >&2
    return 1
  fi
  DISPLAY=:$(head -n 1 "$number")
  export DISPLAY
  rm -f "$number"
}

# empty_input: opens, once, a pipe that stays open and empty (nothing ever writes to it) on the descriptor $empty_input_fd: a program reading it for a key hangs instead of reading end-of-file.
empty_input() {
  [ -z "${empty_input_fd:-}" ] || return 0
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  exec {empty_input_fd}<>"$fifo"
  rm -f "$fifo"  # the open descriptor keeps the pipe
}

# demo_start [-C DIR] [-e ERR_FILE] LOG COMMAND...: starts COMMAND in the background (in DIR), standard input /dev/null, its output in LOG (standard error too, unless in ERR_FILE); sets demo_pid.
demo_start() {
  local dir=. err=""
  while [ $# -gt 0 ]; do
    case $1 in
      -C) dir=$2; shift 2 ;;
      -e) err=$2; shift 2 ;;
      *) break ;;
    esac
  done
  local log=$1
  shift
  if [ -n "$err" ]; then
    (cd "$dir" && exec "$@" </dev/null >"$log" 2>"$err") &
  else
    (cd "$dir" && exec "$@" </dev/null >"$log" 2>&1) &
  fi
  demo_pid=$!
}

# demo_lines LOG PATTERN: prints how many lines of LOG match the extended regular expression PATTERN (0 when there is no LOG).
demo_lines() {
  [ -e "$1" ] || { echo 0; return 0; }
  # Through the environment: awk -v would take the pattern's backslashes as escapes.
  PATTERN=$2 awk '{ gsub(/\r/, "") } $0 ~ ENVIRON["PATTERN"] { n++ } END { print n + 0 }' "$1"
}

# demo_wait_for LOG PATTERN [COUNT [SECONDS]]: waits until LOG has COUNT (default 1) lines matching PATTERN (an extended regular expression), SECONDS (default 60) at most; fails (status 1) at the limit or when the demo ended without them.
demo_wait_for() {
  local log=$1 pattern=$2 count=${3:-1} seconds=${4:-60} _
  for _ in $(seq 1 $((seconds * 5))); do
    [ "$(demo_lines "$log" "$pattern")" -ge "$count" ] && return 0
    if [ -n "${demo_pid:-}" ] && ! kill -0 "$demo_pid" 2>/dev/null; then
      [ "$(demo_lines "$log" "$pattern")" -ge "$count" ]
      return
    fi
    sleep 0.2
  done
  return 1
}

# key_client_start CLIENT: starts the Wayland virtual-keyboard client CLIENT (tests/wayland_keys.c) for the rest of the run, through which send_key then presses keys; fails (status 1) saying why when it does not start.
key_client_start() {
  coproc KEYBOARD { exec "$1" 2>&1; }
  key_client_pid=$KEYBOARD_PID
  exec {key_client_out}<&"${KEYBOARD[0]}" {key_client_in}>&"${KEYBOARD[1]}"
  local reply=""
  read -r -t 10 reply <&"$key_client_out" && [ "$reply" = ready ] ||
    { echo "the key client did not start: ${reply:-no answer}"; return 1; }
}

# send_key KEY...: presses the KEYs (X key names: Escape, F12, p) in the focused window: through the key client when key_client_start started one, otherwise with xdotool on $DISPLAY; fails when a key was not sent.
send_key() {
  if [ -z "${key_client_pid:-}" ]; then
    xdotool key "$@"
    return
  fi
  local reply=""
  echo "$*" >&"$key_client_in"
  read -r -t 10 reply <&"$key_client_out" && [[ "$reply" == "ok "* ]] ||
    { fail "the key client did not send '$*': ${reply:-no answer}"; return 1; }
}

# key_client_stop: ends the key client started by key_client_start, if any (for a trap).
key_client_stop() {
  [ -z "${key_client_pid:-}" ] || kill "$key_client_pid" 2>/dev/null || true
}

# demo_end [SECONDS [PID]]: waits at most SECONDS (default 60) for the demo (or PID) to end and sets demo_status to its exit status; at the limit ends it (TERM, then KILL) and fails (status 1).
demo_end() {
  local seconds=${1:-60} pid=${2:-${demo_pid:-}} _
  [ -n "$pid" ] || { echo "demo_end: no demo was started" >&2; return 2; }
  for _ in $(seq 1 $((seconds * 5))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  local late=0
  if kill -0 "$pid" 2>/dev/null; then
    late=1
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 25); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.2
    done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  demo_status=0
  wait "$pid" 2>/dev/null || demo_status=$?
  return "$late"
}

# demo_kill: ends the demo started by demo_start if it still runs (for a trap).
demo_kill() {
  [ -z "${demo_pid:-}" ] || kill "$demo_pid" 2>/dev/null || true
}

# check_status EXPECTED STATUS MESSAGE...: fails with MESSAGE (status 1) unless the exit status STATUS is EXPECTED.
check_status() {
  local expected=$1 status=$2
  shift 2
  [ "$status" -eq "$expected" ] && return 0
  fail "$*"
  return 1
}

# The GL error scan, one rule for every run: a message is a "Debug message (ID): TEXT" line and
# the lines after it; it is of type Error when a line holds "Type: Error" (anywhere in the
# line: a Windows program's CR, or another stream's text run into it, does not hide it), and
# with --not-compiler only when its "Source: " line is not "Source: Shader Compiler".

# _gl_error_scan first|count SKIPPED_SOURCE FILE...: the scan of the existing FILEs: prints the first error and fails without one (first), or prints their number (count).
_gl_error_scan() {
  local mode=$1 skip=$2 logs=() log
  shift 2
  for log in "$@"; do [ -e "$log" ] && logs+=("$log"); done
  if [ ${#logs[@]} -eq 0 ]; then
    [ "$mode" = first ] && return 1
    echo 0
    return 0
  fi
  awk -v mode="$mode" -v skip="$skip" '
    { gsub(/\r/, "") }
    FNR == 1 { last = ""; source = "" }
    /^Debug message \(/ { last = $0; source = ""; next }
    /^Source: / { source = $0; next }
    /Type: Error/ && (skip == "" || source != skip) {
      if (!count++) first = last != "" ? last : $0
      if (mode == "first") exit
    }
    END {
      if (mode == "count") print count + 0
      else if (count) print first
      exit mode == "count" ? 0 : !count
    }' "${logs[@]}"
}

# gl_error_in [--not-compiler] FILE...: succeeds when the run's output FILEs hold a GL debug message of type Error, printing the first ("Debug message (ID): TEXT"); --not-compiler leaves out the shader compiler's.
gl_error_in() {
  local skip=""
  if [ "${1:-}" = --not-compiler ]; then
    skip="Source: Shader Compiler"
    shift
  fi
  _gl_error_scan first "$skip" "$@"
}

# gl_error_count FILE...: prints how many GL debug messages of type Error the FILEs hold (gl_error_in's rule).
gl_error_count() { _gl_error_scan count "" "$@"; }

# refused [--own] NAME STATUS TEXT COMMAND...: runs COMMAND (standard input an open empty pipe, refusal_seconds at most) and fails, naming NAME, unless it ends with STATUS, writes nothing on standard output and one line on standard error (with --own, one line starting "room_demo: ", others left out) that matches *TEXT* (a glob); sets refusal_status, refusal_message, refusal_stdout.
refused() {
  local own=""
  if [ "${1:-}" = --own ]; then
    own=1
    shift
  fi
  local name=$1 expected=$2 text=$3
  shift 3
  empty_input
  local scratch lines ok=0
  scratch=$(mktemp -d)
  refusal_status=0
  timeout "$refusal_seconds" "$@" <&"$empty_input_fd" >"$scratch/out" 2>"$scratch/err" ||
    refusal_status=$?
  refusal_stdout=$(tr -d '\r' <"$scratch/out")
  if [ -n "$own" ]; then
    refusal_message=$(tr -d '\r' <"$scratch/err" | grep '^room_demo: ' || true)
    lines=$(printf '%s' "$refusal_message" | grep -c '' || true)
  else
    refusal_message=$(tr -d '\r' <"$scratch/err")
    lines=$(tr -d '\r' <"$scratch/err" | wc -l)
  fi
  rm -rf "$scratch"
  [ "$refusal_status" -eq "$expected" ] ||
    { fail "$name ended with status $refusal_status, not $expected"; ok=1; }
  [ "$lines" -eq 1 ] ||
    { fail "$name wrote $lines lines${own:+ of its own} on standard error, not one: $refusal_message"; ok=1; }
  # shellcheck disable=SC2053
  [[ "$refusal_message" == *$text* ]] ||
    { fail "$name: the line does not say '$text': $refusal_message"; ok=1; }
  [ -z "$refusal_stdout" ] || { fail "$name wrote to standard output: $refusal_stdout"; ok=1; }
  return "$ok"
}

# frames_differ [--full] A.png B.png SCRATCH: shrinks both pictures to 320x180 by averaging, as the golden images are (--full: compares them at their size), and prints the number of pixels whose largest channel difference exceeds 5/255, then the largest difference.
frames_differ() {
  local full=""
  if [ "${1:-}" = --full ]; then
    full=1
    shift
  fi
  local a=$1 b=$2 scratch=$3 name
  if [ -z "$full" ]; then
    for name in a b; do
      convert "${!name}" -filter box -resize '320x180!' -depth 8 "PNG24:$scratch/small-$name.png" ||
        return 1
    done
    a=$scratch/small-a.png b=$scratch/small-b.png
  fi
  local difference=(convert "$a" "$b" -compose difference -composite -separate
                    -evaluate-sequence max)
  "${difference[@]}" -threshold "$(awk 'BEGIN { print 5.5 / 255 * 100 }')%" \
    -format '%[fx:round(mean*w*h)] ' info: &&
    "${difference[@]}" -format '%[fx:round(maxima*255)]\n' info:
}

# same_pixels A.png B.png: succeeds when the two pictures have the same size and every pixel the same (decoded: two PNG encoders may write the same pixels in other bytes); otherwise prints why (the number of differing pixels, or the two sizes) and fails. For two runs on the same driver, whose pictures must be exact.
same_pixels() {
  local sizes first second expected status=0
  sizes=$(identify -format '%wx%h ' "$1" "$2") || { echo "cannot read $1 or $2"; return 1; }
  read -r -a sizes <<<"$sizes"
  [ "${sizes[0]}" = "${sizes[1]}" ] || { echo "the sizes differ: ${sizes[0]} and ${sizes[1]}"; return 1; }
  # Both decoded to 8-bit RGBA bytes and compared byte for byte: ImageMagick 6 and 7 count
  # "differing" pixels by other rules, bytes are bytes.
  first=$(mktemp) second=$(mktemp)
  expected=$(( ${sizes[0]%x*} * ${sizes[0]#*x} * 4 ))
  if ! convert "$1" -depth 8 "rgba:$first" 2>/dev/null || ! convert "$2" -depth 8 "rgba:$second" 2>/dev/null ||
     [ "$(stat -c %s "$first")" -ne "$expected" ] || [ "$(stat -c %s "$second")" -ne "$expected" ]; then
    echo "cannot decode $1 or $2 to ${sizes[0]} RGBA pixels"
    status=1
  elif ! cmp -s "$first" "$second"; then
    echo "$(cmp -l "$first" "$second" | awk '{ print int(($1 - 1) / 4) }' | uniq | wc -l) of ${sizes[0]} pixels differ"
    status=1
  fi
  rm -f "$first" "$second"
  return "$status"
}

# frames_within_tolerance COUNT [PIXELS]: succeeds when COUNT differing pixels are at most 0.1% of PIXELS (default 57600, 320x180: 57 pixels).
frames_within_tolerance() {
  [[ "$1" =~ ^[0-9]+$ ]] && [ "$1" -le $(( ${2:-57600} / 1000 )) ]
}

# figure LOG LINE KEY: prints the value of KEY=VALUE on the first line of LOG that starts with "LINE: " (the benchmark's "settings:", the video's "result:"), CRLF endings allowed; fails when there is none.
figure() {
  tr -d '\r' <"$1" | awk -v line="$2: " -v key="$3" '
    index($0, line) == 1 {
      for (i = 2; i <= NF; ++i) if (index($i, key "=") == 1) { print substr($i, length(key) + 2); found = 1; exit }
      exit
    }
    END { exit !found }'
}

# benchmark_summary CSV [FIGURE]: prints the benchmark's summary from its CSV's wall_ms column, as the demo sums it up ("frames N, median X ms, mean X ms, p95 X ms, p99 X ms, max X ms, X frames/s"), or FIGURE alone (frames, median, mean, p95, p99, max or fps); fails when the CSV has no rows.
benchmark_summary() {
  [ -s "$1" ] || return 1
  tr -d '\r' <"$1" | awk -F, '
    NR == 1 { for (i = 1; i <= NF; ++i) if ($i == "wall_ms") column = i; next }
    column { print $column }' | sort -g |
    awk -v figure="${2:-}" '
      { v[++n] = $1; total += $1 }
      # The demo'"'"'s rank: the ceil(share * n)th smallest.
      function rank(share,    at) {
        at = share * n - 1e-9
        at = (at == int(at)) ? at : int(at) + 1
        if (at < 1) at = 1
        if (at > n) at = n
        return v[at]
      }
      END {
        if (!n) exit 1
        f["frames"] = n; f["median"] = rank(0.5); f["mean"] = total / n
        f["p95"] = rank(0.95); f["p99"] = rank(0.99); f["max"] = v[n]
        f["fps"] = total > 0 ? 1000 * n / total : 0
        if (figure == "frames") print n
        else if (figure == "fps") printf "%.2f\n", f["fps"]
        else if (figure != "") { if (!(figure in f)) exit 2; printf "%.3f\n", f[figure] }
        else printf "frames %d, median %.3f ms, mean %.3f ms, p95 %.3f ms, p99 %.3f ms, " \
                    "max %.3f ms, %.2f frames/s\n", n, f["median"], f["mean"], f["p95"], \
                    f["p99"], f["max"], f["fps"]
      }'
}
