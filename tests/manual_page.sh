#!/usr/bin/env bash
# manual_page.sh PAGE DEMO CAPTURE: the manual page the build made (room_demo.6.gz) renders
# with no warning from man at 80 columns; it documents every option that `room_demo --help`
# and `room-demo-capture --help` print, and no option that they do not; it has the
# hand-written sections; and it tells nothing of the machine that built it (the window
# system in use there).
set -u
. "$(dirname "$0")/lib.sh"
page=$1 demo=$2 capture=$3

command -v man >/dev/null || { fail "no man program (Debian: man-db)"; exit 1; }
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man --warnings -l $page: $warnings"
# Wide enough that no line is broken, so no option is hyphenated.
text=$(MANWIDTH=1000 man -l "$page" 2>/dev/null)
[ -n "$text" ] || fail "man -l $page rendered nothing"

options() { grep -o -- '--[a-z][a-z0-9-]*' | sort -u; }
help_options=$( { env -u DISPLAY -u WAYLAND_DISPLAY "$demo" --help
                  "$capture" --help; } | options)
page_options=$(options <<<"$text")
[ -n "$help_options" ] || fail "the programs' --help printed no option"
missing=$(comm -23 <(echo "$help_options") <(echo "$page_options"))
[ -z "$missing" ] || fail "options in --help but not in the page: $(echo $missing)"
extra=$(comm -13 <(echo "$help_options") <(echo "$page_options"))
[ -z "$extra" ] || fail "options in the page but in neither program's --help: $(echo $extra)"

for section in NAME SYNOPSIS DESCRIPTION OPTIONS ROOM-DEMO-CAPTURE "EXIT STATUS" ENVIRONMENT \
               FILES EXAMPLES; do
  grep -qx "$section" <<<"$text" || fail "the page has no $section section"
done
grep -q "Window system in use here" <<<"$text" &&
  fail "the page tells which window system the building machine had in use"

[ "$failed" -eq 0 ] && echo "manual_page: all checks passed"
exit "$failed"
