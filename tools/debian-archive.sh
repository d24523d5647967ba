# Sourced by the scripts that fetch from Debian's archive under their own apt state:
# `debian_archive` prints the URI of the main Debian archive that the system's own apt sources
# name (deb822 or one-line form), so that no host name is written into the tree; it fails with
# one line on standard error when the sources name none.
debian_archive() {
  local uri=""
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    # The first URIs field of a stanza whose suites include a release's own (not -security).
    uri=$(awk '/^URIs:/ { u = $2 } /^Suites:/ && u {
                 for (i = 2; i <= NF; i++) if ($i !~ /-security$/) { print u; exit } }' \
      /etc/apt/sources.list.d/debian.sources)
  fi
  if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    uri=$(awk '$1 == "deb" && $0 ~ / main( |$)/ && $0 !~ /-security/ {
                 for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' \
      /etc/apt/sources.list)
  fi
  if [ -z "$uri" ]; then
    echo "no Debian archive found in the system's apt sources" \
      "(/etc/apt/sources.list.d/debian.sources or /etc/apt/sources.list)" >&2
    return 1
  fi
  echo "$uri"
}
