#!/bin/sh
# NEWS.md as plain text for the Windows zip: a heading's # marks become a
# line of = (the title) or - (a release) under it, and the backticks
# around names go.
#   news_text.sh NEWS.md
set -eu
[ $# -eq 1 ] || { echo "usage: news_text.sh NEWS.md" >&2; exit 2; }
LC_ALL=C.UTF-8 awk '
  { gsub(/`/, "") }
  /^#+ / {
    match($0, /^#+ /)
    rule = (RLENGTH == 2) ? "=" : "-"
    $0 = substr($0, RLENGTH + 1)
    underline = $0
    gsub(/./, rule, underline)
    print
    print underline
    next
  }
  { print }' "$1"
