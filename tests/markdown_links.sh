#!/usr/bin/env bash
# Checks the links of the project's documents: markdown_links.sh SOURCE_DIR
# Reads SOURCE_DIR/README.md and SOURCE_DIR/docs/*.md. Every inline link and picture,
# [text](target) and ![alt](target), and every reference definition, [name]: target, whose
# target is not an http(s) or mailto address must name a file or folder that exists, relative
# to the document (a target starting with / is taken from SOURCE_DIR). A #anchor, alone or
# after a .md file, must be the slug of one of that document's # headings, as GitHub makes
# them: lower case; every character other than a letter, a digit, a space, a hyphen or an
# underscore dropped; each space a hyphen; the second heading with the same slug gets -1, the
# third -2. Fenced code blocks and inline code spans are not read.
# Prints one line per broken link, FILE:LINE: broken link TARGET (reason), and exits 1; with
# none, one line saying how many links were checked, and exits 0; finding no link at all
# exits 1. Uses bash, grep, sed and
# awk (mawk is enough) only.
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: markdown_links.sh SOURCE_DIR" >&2
  exit 2
fi
src=${1%/}
[ -n "$src" ] || src=/
if [ ! -d "$src" ]; then
  echo "markdown_links.sh: $1 is not a folder" >&2
  exit 2
fi

# scan FILE: one record per heading and per link of the document, in order:
#   H<TAB>heading text
#   L<TAB>line<TAB>target
# Text is read a block at a time (lines up to a blank line, a heading or a fence), so that a
# link or a code span wrapped over two lines is still found.
scan() {
  awk '
    function flush(    s, out, i, n, j, m, run, rest, k, pos, t, line, lines, count, target) {
      if (para == "") return
      s = para
      # Inline code spans: a run of n backticks up to the next run of exactly n; their text
      # becomes spaces (newlines kept, so that line numbers stay right).
      out = ""
      while ((i = index(s, "`")) > 0) {
        out = out substr(s, 1, i - 1)
        s = substr(s, i)
        n = 0
        while (substr(s, n + 1, 1) == "`") n++
        run = substr(s, 1, n)
        rest = substr(s, n + 1)
        pos = 0
        k = 0
        while ((j = index(substr(rest, k + 1), run)) > 0) {
          j += k
          m = 0
          while (substr(rest, j + m, 1) == "`") m++
          if (m == n && substr(rest, j - 1, 1) != "`") { pos = j; break }
          k = j + m - 1
        }
        if (pos == 0) {
          out = out run
          s = rest
          continue
        }
        t = substr(rest, 1, pos - 1)
        gsub(/[^\n]/, " ", t)
        out = out " " t " "
        s = substr(rest, pos + n)
      }
      s = out s
      # Reference definitions: [name]: target at the start of a line.
      count = split(s, lines, "\n")
      for (k = 1; k <= count; k++) {
        if (lines[k] ~ /^ ? ? ?\[[^]]+\]:/) {
          t = lines[k]
          sub(/^ *\[[^]]+\]:[ \t]*/, "", t)
          if (t ~ /^</) { sub(/^</, "", t); sub(/>.*/, "", t) } else sub(/[ \t].*/, "", t)
          printf "L\t%d\t%s\n", start + k - 1, t
        }
      }
      # Inline links and pictures: ](target) or ](target "title").
      line = start
      while (match(s, /\]\([^)]*\)/)) {
        t = substr(s, 1, RSTART)
        line += gsub(/\n/, "", t)
        t = substr(s, RSTART, RLENGTH)
        target = substr(t, 3, RLENGTH - 3)
        s = substr(s, RSTART + RLENGTH)
        sub(/^[ \t\n]+/, "", target)
        if (target ~ /^</) { sub(/^</, "", target); sub(/>.*/, "", target) }
        else sub(/[ \t\n].*/, "", target)
        printf "L\t%d\t%s\n", line, target
        line += gsub(/\n/, "", t)
      }
      para = ""
    }
    {
      sub(/\r$/, "")
      if (fence != "") {
        t = $0
        sub(/^ ? ? ?/, "", t)
        if (index(t, fence) == 1 && substr(t, length(fence) + 1) ~ /^[`~]*[ \t]*$/ &&
            substr(t, 1, 1) == substr(fence, 1, 1)) fence = ""
        next
      }
      if ($0 ~ /^ ? ? ?(```|~~~)/) {
        flush()
        t = $0
        sub(/^ */, "", t)
        fence = substr(t, 1, 1)
        while (substr(t, length(fence) + 1, 1) == substr(fence, 1, 1)) fence = fence substr(fence, 1, 1)
        next
      }
      if ($0 ~ /^[ \t]*$/) { flush(); next }
      if ($0 ~ /^ ? ? ?#+([ \t]|$)/ && match($0, /#+/) && RLENGTH <= 6) {
        flush()
        t = $0
        sub(/^ *#+[ \t]*/, "", t)
        sub(/[ \t]+#+[ \t]*$/, "", t)
        sub(/^#+[ \t]*$/, "", t)
        sub(/[ \t]+$/, "", t)
        printf "H\t%s\n", t
        para = t
        start = NR
        flush()
        next
      }
      if (para == "") { para = $0; start = NR } else para = para "\n" $0
    }
    END { flush() }
  ' "$1"
}

# slugs FILE: the anchors of the document's headings, one a line.
slugs() {
  scan "$1" | sed -n 's/^H\t//p' |
    LC_ALL=C.UTF-8 sed -E 's/!?\[([^]]*)\]\([^)]*\)/\1/g; s/.*/\L&/; s/[^[:alnum:] _-]//g; s/ /-/g' |
    awk '{ n = seen[$0]++; print (n ? $0 "-" n : $0) }'
}

# The documents, as paths relative to SOURCE_DIR.
documents=(README.md)
for doc in "$src"/docs/*.md; do
  [ -e "$doc" ] && documents+=("${doc#"$src"/}")
done

declare -A anchors=()
checked=0
broken=0
# shown FILE: the file's path from SOURCE_DIR, without "dir/.." steps.
shown() {
  printf '%s\n' "${1#"$src"/}" | sed -E ':a; s#(^|/)\./#\1#; ta; :b; s#(^|/)([^/.][^/]*|\.[^/.][^/]*|\.\.[^/]+)/\.\./#\1#; tb'
}
report() {
  echo "$1:$2: broken link $3 ($4)"
  broken=$((broken + 1))
}
for doc in "${documents[@]}"; do
  if [ ! -f "$src/$doc" ]; then
    report "$doc" 0 "$doc" "the document is missing"
    continue
  fi
  folder=$(dirname "$src/$doc")
  while IFS=$'\t' read -r kind line target; do
    [ "$kind" = L ] || continue
    case $target in
      http://* | https://* | mailto:* | HTTP://* | HTTPS://*) continue ;;
    esac
    checked=$((checked + 1))
    if [ -z "$target" ]; then
      report "$doc" "$line" "()" "empty target"
      continue
    fi
    path=${target%%#*}
    anchor=""
    [ "$path" = "$target" ] || anchor=${target#*#}
    path=${path%%\?*}
    path=${path//%20/ }
    if [ -z "$path" ]; then
      file=$src/$doc
    elif [ "${path:0:1}" = / ]; then
      file=$src$path
    else
      file=$folder/$path
    fi
    if [ ! -e "$file" ]; then
      report "$doc" "$line" "$target" "no such file or folder: $(shown "$file")"
      continue
    fi
    [ -n "$anchor" ] || continue
    # Anchors are checked in Markdown documents only (a code file's #L10 is the viewer's).
    case $file in *.md | *.MD | *.markdown) ;; *) continue ;; esac
    if [ ! -f "$file" ]; then
      report "$doc" "$line" "$target" "an anchor into a folder"
      continue
    fi
    if [ -z "${anchors[$file]+set}" ]; then
      anchors[$file]=$'\n'$(slugs "$file")$'\n'
    fi
    if [[ "${anchors[$file]}" != *$'\n'"$anchor"$'\n'* ]]; then
      report "$doc" "$line" "$target" "no heading with the anchor #$anchor in $(shown "$file")"
    fi
  done < <(scan "$src/$doc")
done

if [ "$broken" -gt 0 ]; then
  exit 1
fi
# The documents link to one another and to the code: finding none means the reading failed.
if [ "$checked" -eq 0 ]; then
  echo "markdown_links.sh: no link found in ${#documents[@]} documents: nothing was checked"
  exit 1
fi
echo "markdown_links.sh: $checked links checked in ${#documents[@]} documents, none broken"
