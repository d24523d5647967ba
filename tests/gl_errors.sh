# Sourced by the tests that run the demo, its benchmark or the capture tool:
# `gl_error_in FILE` succeeds when the run's output FILE holds a GL debug message of type
# error, and prints its first one ("Debug message (ID): TEXT"). With `--not-compiler` first,
# the shader compiler's errors are left out: a run given a broken shader on purpose is to
# show them. A Windows program's lines end in CRLF.
gl_error_in() {
  local skip=""
  if [ "$1" = --not-compiler ]; then
    skip="Source: Shader Compiler"
    shift
  fi
  tr -d '\r' <"$1" | awk -v skip="$skip" '
    /^Debug message \(/ { last = $0; source = ""; next }
    /^Source: / { source = $0; next }
    /^Type: Error$/ && source != skip { print last; found = 1; exit }
    END { exit !found }'
}
