#!/bin/sh
# Builds the Debian package from a built tree, unpacks it into a scratch
# root, and runs the UTF-8 program from there.
# Usage: test_package.sh BUILD_DIR [CPACK [CMAKE]]
set -u
build=$1
cpack=${2:-cpack}
cmake=${3:-cmake}
command -v "$cpack" >/dev/null 2>&1 || { echo "cpack not found"; exit 77; }
command -v dpkg-deb >/dev/null 2>&1 || { echo "dpkg-deb not found"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" \
  >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
set -- "$work"/out/*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "expected one package, found: $*"
deb=$1

for field in Package Version Architecture Maintainer Section Description; do
  [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "no $field field"
done
[ "$(dpkg-deb -f "$deb" Package)" = shisoku ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Section)" = math ] || fail "section"

dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x"
root=$work/root/usr

# The package holds what `cmake --install` puts in place.
"$cmake" --install "$build" --prefix "$work/installed" >/dev/null ||
  fail "cmake --install"
(cd "$root" && find . ! -type d | sort) >"$work/packaged.txt"
(cd "$work/installed" && find . ! -type d | sort) >"$work/installed.txt"
diff "$work/installed.txt" "$work/packaged.txt" ||
  fail "package and installation differ"
for file in bin/shisoku bin/shisoku-utf8 share/man/man1/shisoku.1; do
  [ -f "$root/$file" ] || fail "missing $file"
done
[ "$(readlink "$root/share/man/man1/shisoku-utf8.1")" = shisoku.1 ] ||
  fail "shisoku-utf8.1 is not a link to shisoku.1"

# 5 + 3, then stop: the result line in UTF-8, a normal end.
printf '1\n5 3\n1\n' | "$root/bin/shisoku-utf8" >"$work/session.txt" \
  2>"$work/error.txt"
status=$?
[ $status -eq 0 ] || fail "exit status $status"
[ ! -s "$work/error.txt" ] || fail "standard error: $(cat "$work/error.txt")"
grep -F -q '5.000+3.000の答えは8.000です' "$work/session.txt" ||
  fail "no UTF-8 result line in: $(cat "$work/session.txt")"
grep -F -q 'X+Y=Z 型の足し算を行いまつ' "$work/session.txt" ||
  fail "no UTF-8 announcement"

# The installed page, reached through the link, formats.
if command -v man >/dev/null 2>&1; then
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 \
    man --warnings -l "$root/share/man/man1/shisoku-utf8.1" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man: $warnings"
fi
echo "package $(basename "$deb") installs and runs"
