#!/bin/sh
# The manual page formats without a single warning, on a UTF-8 device and
# on an ASCII one, by groff itself and through man.
# Usage: test_manual.sh PAGE
set -u
page=$1
command -v groff >/dev/null 2>&1 || { echo "groff not installed"; exit 77; }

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
  check "groff -T$device" groff -ww -man -T"$device" -z "$page"
done
if command -v man >/dev/null 2>&1; then
  for locale in C.UTF-8 C; do
    check "man in $locale" env LC_ALL=$locale MANWIDTH=80 \
      man --warnings -l "$page"
  done
fi
exit $status
