#!/bin/sh
# The manual pages format without a single warning, by groff itself and
# through man: the English page on a UTF-8 device and on an ASCII one, the
# Japanese page (UTF-8 source, through preconv) on a UTF-8 device. The
# Japanese page says what the English one says: the same example session
# and the same numbers, keys and messages.
# Usage: test_manual.sh ENGLISH_PAGE JAPANESE_PAGE
set -u
english=$1
japanese=$2
for tool in groff:groff-base preconv:groff-base man:man-db; do
  command -v "${tool%%:*}" >/dev/null 2>&1 || {
    echo "FAIL: ${tool%%:*} not found: install Debian's ${tool#*:}"
    exit 1
  }
done

status=0
check() {
  what=$1
  shift
  warnings=$("$@" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "$what:"
    echo "$warnings"
    status=1
  fi
}
for device in utf8 ascii; do
  check "groff -T$device $english" groff -ww -man -T"$device" -z "$english"
done
check "groff -k -Tutf8 $japanese" groff -k -ww -man -Tutf8 -z "$japanese"
for locale in C.UTF-8 C; do
  check "man in $locale: $english" env LC_ALL=$locale MANWIDTH=80 \
    man --warnings -l "$english"
done
check "man in C.UTF-8: $japanese" env LC_ALL=C.UTF-8 MANWIDTH=80 \
  man --warnings -l "$japanese"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for page in english japanese; do
  eval "source=\$$page"
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$source" 2>/dev/null | sed "s/.\x08//g" \
    >"$work/$page.txt"
  # The example session, as it appears on the screen.
  sed -n '/X+Y=Z 型の計算/,/を入力しなされ/p' "$work/$page.txt" \
    >"$work/$page.session"
  # Numbers (0.0625, 65537, -32768, 1e23 ...), keys and fault messages.
  grep -oE -- '-?[0-9]+(\.[0-9]+)*(e[0-9]+)?|0x1A|Ctrl-[A-Z]|Floating exception: [A-Z][a-z]+( [A-Z][a-z]+)?' \
    "$work/$page.txt" | sort -u >"$work/$page.tokens"
done
[ "$(wc -l <"$work/english.session")" -eq 17 ] || {
  echo "the English page shows no 17-line example session"
  status=1
}
diff -u "$work/english.session" "$work/japanese.session" || {
  echo "the example sessions of the two pages differ"
  status=1
}
diff -u "$work/english.tokens" "$work/japanese.tokens" || {
  echo "the numbers, keys and messages of the two pages differ"
  status=1
}
for text in 'ちゃんと1〜4のどれかにしてや。' '17.000/16.000の答えは1.063です'; do
  for page in english japanese; do
    grep -F -q "$text" "$work/$page.txt" || {
      echo "$page page: no $text"
      status=1
    }
  done
done
exit $status
