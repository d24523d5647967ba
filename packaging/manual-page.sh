#!/bin/sh
# Makes the manual page room_demo(6), which covers room-demo-capture too, with help2man:
#   - its synopsis, description and options from `room_demo --help`, run with no display
#     server named, and without --help's line on the window system in use, which tells of the
#     machine that built the page rather than the one reading it;
#   - a ROOM-DEMO-CAPTURE section: the page help2man makes of `room-demo-capture --help`;
#   - the hand-written sections of INCLUDE (files, environment, exit status, examples).
# The page's date is SOURCE_DATE_EPOCH's, as the environment gives it: the same sources
# make the same page.
# Usage: manual-page.sh DEMO CAPTURE INCLUDE VERSION OUT  (OUT: the page, uncompressed)
set -eu
demo=$1 capture=$2 include=$3 version=$4 out=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY

# help2man names a program after the file it runs, and --help prints the name it was run by.
# The demo's usage goes over three lines, which help2man's synopsis takes as one.
cat >"$work/room_demo" <<'EOF'
#!/bin/sh
"$DEMO" "$@" | grep -v '^Window system in use here:' |
  awk '/^Usage:/ { usage = 1; line = $0; next }
       usage && /^ +\[/ { sub(/^ +/, " "); line = line $0; next }
       usage { print line; usage = 0 }
       { print }'
EOF
chmod +x "$work/room_demo"
ln -s "$capture" "$work/room-demo-capture"

# The capture tool's page, made by help2man in the same way, becomes a section of the demo's:
# its synopsis and description, then its arguments.
help2man --no-info --version-string="$version" "$work/room-demo-capture" >"$work/capture.6"
{
  echo "[ROOM-DEMO-CAPTURE]"
  sed -n '/^\.SH SYNOPSIS/,$p' "$work/capture.6" |
    sed -e '/^\.SH SYNOPSIS/d' -e 's/^\.SH DESCRIPTION/.PP/'
} >"$work/capture.h2m"

DEMO=$demo help2man --no-info --section=6 --manual="Games Manual" \
  --source="room-demo $version" --version-string="$version" \
  --include="$include" --include="$work/capture.h2m" --output="$work/page" "$work/room_demo"
mv "$work/page" "$out"
