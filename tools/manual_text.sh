#!/bin/sh
# Renders a manual page as plain text for reading without man, as Windows
# editors read it best: UTF-8 with a byte-order mark, CR LF line ends, no
# overstriking or escape sequences, 80 columns.
#   manual_text.sh PAGE OUTPUT
set -eu
[ $# -eq 2 ] || { echo "usage: manual_text.sh PAGE OUTPUT" >&2; exit 2; }
text=$(LC_ALL=C.UTF-8 groff -k -ww -man -Tutf8 -P-cbou -rLL=80n "$1")
printf '\357\273\277%s\n' "$text" | sed 's/$/\r/' >"$2.new"
mv "$2.new" "$2"
