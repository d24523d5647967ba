#!/usr/bin/env bash
# debian_copyright.sh SOURCE_DIR: the package's copyright file as packaging/debian-copyright.awk
# writes it, from LICENSE and two packages' copyright files (tests/data/copyright/): their
# Files paragraphs under third-party/NAME/ with the label first in their comment, Debian's
# own packaging of them left out with the licence only it used, each licence text once, a
# second text under a name already taken kept as NAME-of-PACKAGE, every licence a Files
# paragraph names given a text and every text named. A first file that is not the MIT
# LICENSE is refused, writing nothing.
set -u
. "$(dirname "$0")/lib.sh"
source_dir=$1
data=$source_dir/tests/data/copyright
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_copyright() {  # FIRST_FILE OUTPUT
  awk -v contact="Test <test@example.invalid>" -v output="$2" \
    -f "$source_dir/packaging/debian-copyright.awk" "$1" \
    name=alpha label="Alpha, from alpha-dev" "$data/alpha" \
    name=beta label="Beta, from beta-dev" "$data/beta"
}

out=$work/copyright
make_copyright "$source_dir/LICENSE" "$out" 2>"$work/stderr" ||
  fail "writing from LICENSE, alpha and beta failed: $(cat "$work/stderr")"

# One paragraph a record: its first line, and the whole paragraph.
paragraph() { awk -v RS= -v first="$1" 'index($0, first) == 1 { print; exit }' "$out"; }

expect_paragraph() {  # FIRST_LINE EXPECTED_TEXT
  local got
  got=$(paragraph "$1")
  [ "$got" = "$2" ] || fail "the paragraph '$1' reads
$got
instead of
$2"
}
expect_paragraph "Files: *" "Files: *
Copyright: 2026 The room-demo authors
License: Expat"
expect_paragraph "Files: third-party/alpha/*" "Files: third-party/alpha/*
Copyright: 2020 Alpha Author
License: Expat
Comment: Alpha, from alpha-dev"
expect_paragraph "Files: third-party/alpha/extra" "Files: third-party/alpha/extra/*.h
       third-party/alpha/more/*
Copyright: 2021 Other Author
License: public-domain or Expat
Comment: Alpha, from alpha-dev
 .
 Taken from elsewhere."
expect_paragraph "Files: third-party/beta/*" "Files: third-party/beta/*
Copyright: 2019 Beta Author
License: public-domain-of-beta
Comment: Beta, from beta-dev"
expect_paragraph "License: public-domain-of-beta" "License: public-domain-of-beta
 Beta's own, other words for the public domain."
grep -q "debian/\|GPL-2" "$out" && fail "Debian's packaging of alpha, or its GPL-2+, is in the file"

# Each stand-alone licence once, each named by a Files paragraph and each such name given.
awk -v RS= '
  /^License: / { split($0, line, "\n"); name = substr(line[1], 10)
                 if (name in given) print "the licence " name " is given twice"; given[name] = 1 }
  /^Files: / { if (match($0, /\nLicense: [^\n]*/)) {
                 count = split(substr($0, RSTART + 10, RLENGTH - 10), names, / or | and /)
                 for (i = 1; i <= count; i++) named[names[i]] = 1 } }
  END { for (name in named) if (!(name in given)) print "the licence " name " has no text"
        for (name in given) if (!(name in named)) print "the licence " name " is named by nothing" }
' "$out" >"$work/problems"
[ -s "$work/problems" ] && fail "$(cat "$work/problems")"
# The Expat text is LICENSE's own, as Debian's packages give it.
grep -q '^ Permission is hereby granted, free of charge, to any person obtaining a copy$' "$out" ||
  fail "the Expat text is not LICENSE's"

if make_copyright "$data/alpha" "$work/refused" 2>"$work/stderr"; then
  fail "a first file other than LICENSE was taken"
fi
grep -q "is not the project's MIT LICENSE" "$work/stderr" ||
  fail "refusing a first file other than LICENSE said: $(cat "$work/stderr")"
[ -e "$work/refused" ] && fail "refusing a first file other than LICENSE left a file"

[ "$failed" -eq 0 ] && echo "debian_copyright: all checks passed"
exit "$failed"
