#!/bin/sh
# Renders a manual page as plain text for the Windows zip, as Windows
# editors read it best: UTF-8 with a byte-order mark, CR LF line ends, no
# overstriking or escape sequences, 80 columns. The page's Windows text is
# chosen (-rwindows=1); no word is hyphenated at a line's end, nor broken
# after a hyphen it holds (shisoku-utf8 stays whole).
#   manual_text.sh PAGE OUTPUT
set -eu
[ $# -eq 2 ] || { echo "usage: manual_text.sh PAGE OUTPUT" >&2; exit 2; }
# (The man macros turn hyphenation back on at each paragraph: .hy is made
# to do nothing.)
text=$(sed '/^\.TH /a\
.nh\
.de hy\
..\
.cflags 0 -' "$1" |
  LC_ALL=C.UTF-8 groff -k -ww -man -Tutf8 -P-cbou -rLL=80n -rwindows=1)
printf '\357\273\277%s\n' "$text" | sed 's/$/\r/' >"$2.new"
mv "$2.new" "$2"
