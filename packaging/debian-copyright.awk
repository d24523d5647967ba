# Writes the package's copyright file in Debian's machine-readable format from
#   - the project's LICENSE (the first file): its copyright line and its MIT text, for all
#     of the project's own files;
#   - the copyright files of the Debian packages whose code is compiled into the programs,
#     each given after `name=NAME label=TEXT`: their Files paragraphs, other than those of
#     Debian's own packaging of them (debian/*), under third-party/NAME/, with TEXT first in
#     their comment; and the stand-alone License paragraphs those refer to.
# Each licence name is written once. A package whose text for a name differs from the one
# already written (in its words, not its line breaks) keeps its own, as NAME-of-PACKAGE.
# Usage: awk -v contact=ADDRESS -v output=FILE -f debian-copyright.awk LICENSE \
#            name=imgui label="..." /usr/share/doc/libimgui-dev/copyright ...
# (`name` and `label` are taken as each file begins.)

# The words of a text, single-spaced: texts that differ only in their line breaks and
# indentation are the same licence.
function words(text) {
  gsub(/[ \t\n]+/, " ", text)
  sub(/^ /, "", text)
  sub(/ $/, "", text)
  return text
}

# The licence names of a License field's expression ("public-domain or Expat"), renamed
# as `renamed` says, into `names`; returns the expression rewritten with them.
function licence_expression(expression, names,    count, parts, separators, i, result) {
  count = split(words(expression), parts, / /)
  result = ""
  for (i = 1; i <= count; i++) {
    if (parts[i] !~ /^(or|and|with|exception)$/) {
      sub(/,$/, "", parts[i])
      if (parts[i] in renamed) parts[i] = renamed[parts[i]]
      names[parts[i]] = 1
    }
    result = result (i > 1 ? " " : "") parts[i]
  }
  return result
}

# One paragraph (lines[1..n]) of the file being read, kept for the end of the file.
function keep_paragraph(    i, text) {
  if (n == 0) return
  text = lines[1]
  for (i = 2; i <= n; i++) text = text "\n" lines[i]
  paragraphs[++paragraph_count] = text
  n = 0
}

# The paragraphs of one third-party file: its licences first, renamed where their name is
# taken with another text, then its Files paragraphs, rewritten.
function take_file(    i, j, count, field, patterns, pattern_count, rest, text, first, name_here,
                       body, names, debian_only, paragraph, commented, line, used_here) {
  keep_paragraph()
  split("", renamed)
  split("", file_licences)
  for (i = 1; i <= paragraph_count; i++) {
    if (paragraphs[i] !~ /^License:/) continue
    first = paragraphs[i]
    sub(/\n.*/, "", first)
    name_here = words(substr(first, 9))
    body = substr(paragraphs[i], length(first) + 1)
    if (name_here in licence_text && words(licence_text[name_here]) != words(body)) {
      renamed[name_here] = name_here "-of-" file_name
      name_here = renamed[name_here]
    }
    file_licences[name_here] = body
  }
  split("", used_here)
  for (i = 1; i <= paragraph_count; i++) {
    if (paragraphs[i] !~ /^Files:/) continue
    count = split(paragraphs[i], lines, "\n")
    # The patterns may go on over continuation lines, up to the next field.
    field = substr(lines[1], 7)
    for (rest = 2; rest <= count && lines[rest] ~ /^[ \t]/; rest++) field = field " " lines[rest]
    pattern_count = split(words(field), patterns, / /)
    debian_only = 1
    field = ""
    for (j = 1; j <= pattern_count; j++) {
      if (patterns[j] !~ /^debian\//) debian_only = 0
      field = field (j > 1 ? "\n       " : "") "third-party/" file_name "/" patterns[j]
    }
    if (debian_only) continue
    paragraph = "Files: " field
    commented = 0
    for (j = rest; j <= count; j++) {
      line = lines[j]
      if (line ~ /^License:/) line = "License: " licence_expression(substr(line, 9), used_here)
      if (line ~ /^Comment:/) {
        sub(/^Comment:[ \t]*/, "", line)
        line = "Comment: " file_label "\n .\n " line
        commented = 1
      }
      paragraph = paragraph "\n" line
    }
    if (!commented) paragraph = paragraph "\nComment: " file_label
    files_out[++files_count] = paragraph
  }
  for (licence in used_here) {
    if (licence in licence_text || !(licence in file_licences)) continue
    licence_text[licence] = file_licences[licence]
    licence_order[++licence_count] = licence
  }
  paragraph_count = 0
}

# The project's LICENSE: "Copyright (c) YEARS HOLDER", and the text from "Permission" on,
# which is the Expat licence.
NR == FNR {
  if ($0 ~ /^Copyright \(c\) /) { project_copyright = substr($0, 15); next }
  if ($0 ~ /^Permission/) in_text = 1
  if (in_text) licence_text["Expat"] = licence_text["Expat"] "\n" ($0 == "" ? " ." : " " $0)
  next
}

# A third-party copyright file, a paragraph at a time (a blank line ends one); the header
# paragraph of each file is left out.
FNR == 1 {
  if (files_begun++) take_file()
  file_name = name
  file_label = label
}
/^[ \t]*$/ { keep_paragraph(); in_header = 0; next }
n == 0 && /^(Format|Format-Specification):/ { in_header = 1 }
in_header { next }
{ lines[++n] = $0 }

END {
  take_file()
  if (project_copyright == "" || licence_text["Expat"] == "") {
    print "debian-copyright.awk: " ARGV[1] " is not the project's MIT LICENSE" > "/dev/stderr"
    exit 1
  }
  print "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" > output
  print "Upstream-Name: room-demo" > output
  print "Upstream-Contact: " contact > output
  print "Comment: The programs compile in code of other projects, taken at build time from" > output
  print " the Debian packages that ship it. Its Files paragraphs below are those packages'" > output
  print " own, under third-party/NAME/, which stands for that package's source tree; each" > output
  print " says which package it is and what the programs use of it." > output
  print "" > output
  print "Files: *" > output
  print "Copyright: " project_copyright > output
  print "License: Expat" > output
  for (i = 1; i <= files_count; i++) print "\n" files_out[i] > output
  print "\nLicense: Expat" licence_text["Expat"] > output
  for (i = 1; i <= licence_count; i++) {
    if (licence_order[i] != "Expat")
      print "\nLicense: " licence_order[i] licence_text[licence_order[i]] > output
  }
}
