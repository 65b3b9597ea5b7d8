#!/bin/sh
# Builds the Debian package from a built tree and checks it: lintian, its
# control fields, what it holds (the programs linked against the C library
# alone and stripped, the manual pages and the changelog compressed with
# gzip -9n, the licence in the copyright file), the programs and pages
# used from a scratch root, and a second build of the same sources in
# another folder, under another umask, giving the same bytes, the two
# packaged at the same time and neither writing outside its own folders.
# Usage: test_package.sh BUILD_DIR CPACK CMAKE SOURCE_DIR
set -u
build=$1
cpack=$2
cmake=$3
source=$4

for tool in "$cpack:cmake" dpkg-deb:dpkg dpkg-shlibdeps:dpkg-dev file:file \
  lintian:lintian man:man-db readelf:binutils gzip:gzip strace:strace \
  python3:python3; do
  command -v "${tool%%:*}" >/dev/null 2>&1 || {
    echo "FAIL: ${tool%%:*} not found: install Debian's ${tool#*:}"
    exit 1
  }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }

make_package() { # BUILD_DIR OUTPUT_DIR: the one .deb, on standard output
  # (why it failed, on standard error: the caller captures the output)
  "$cpack" -G DEB --config "$1/CPackConfig.cmake" -B "$2" \
    >"$2.log" 2>&1 || { cat "$2.log"; fail "cpack in $1"; } >&2
  set -- "$2"/*.deb
  [ $# -eq 1 ] && [ -f "$1" ] || fail "expected one package, found: $*" >&2
  echo "$1"
}
umask 022
deb=$(make_package "$build" "$work/out") || exit 1

# lintian: not one error or warning; the information and pedantic tags
# that remain are those explained in cmake/packaging.cmake.
lintian --info --pedantic --display-experimental "$deb" >"$work/lintian.txt" \
  2>"$work/lintian.err"
if grep -v '^running with root privileges' "$work/lintian.err" | grep -q .; then
  cat "$work/lintian.err"
  fail "lintian did not run"
fi
unexplained=$(grep -v -E '^I: shisoku: hardening-no-fortify-functions ' \
  "$work/lintian.txt")
[ -z "$unexplained" ] || fail "lintian:
$unexplained"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
version=$(python3 "$source/tools/release_facts.py" debian-version) || exit 1
[ "$(field Package)" = shisoku ] || fail "package name"
[ "$(field Version)" = "$version" ] ||
  fail "version $(field Version), the changelog says $version"
[ "$(field Section)" = math ] || fail "section"
[ "$(field Priority)" = optional ] || fail "priority"
# The configured Maintainer, else the newest changelog entry's author.
maintainer=$(cached SHISOKU_MAINTAINER)
[ -n "$maintainer" ] || maintainer=$(sed -n '/^ -- /{s/^ -- \([^>]*>\).*/\1/p;q}' \
  "$source/debian/changelog")
[ "$(field Maintainer)" = "$maintainer" ] ||
  fail "maintainer $(field Maintainer), not $maintainer"
[ "$(field Homepage)" = "$(cached SHISOKU_SOURCE_URL)" ] ||
  fail "Homepage '$(field Homepage)', not the project's address"
field Depends | grep -q -E '^libc6 \(>= [0-9.]+\)$' ||
  fail "Depends: $(field Depends)"
[ -n "$(field Description)" ] || fail "no description"

# What it holds is what `cmake --install` puts in place.
dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x"
root=$work/root/usr
"$cmake" --install "$build" --prefix "$work/installed" >/dev/null ||
  fail "cmake --install"
(cd "$root" && find . ! -type d | sort) >"$work/packaged.txt"
(cd "$work/installed" && find . ! -type d | sort) >"$work/installed.txt"
diff "$work/installed.txt" "$work/packaged.txt" ||
  fail "package and installation differ"

# The programs: dynamic, against the C library alone (the C++ runtime is
# linked in), stripped.
for program in shisoku shisoku-utf8; do
  binary=$root/bin/$program
  [ -x "$binary" ] || fail "missing bin/$program"
  needed=$(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  for library in $needed; do
    case $library in
      libc.so.6 | libm.so.6 | ld-linux-*.so.2) ;;  # all of them from libc6
      *) fail "$program needs $library (needs: $needed)" ;;
    esac
  done
  echo "$needed" | grep -q -x libc.so.6 || fail "$program: no libc.so.6"
  file -b "$binary" | grep -q ', stripped' || fail "$program is not stripped"
done

# gzip -9n: no name, no time stamp (bytes 3 to 7 zero), the slowest,
# smallest compression (byte 8 is 2).
for gz in share/man/man1/shisoku.1.gz share/man/ja/man1/shisoku.1.gz \
  share/doc/shisoku/changelog.Debian.gz; do
  [ -f "$root/$gz" ] || fail "missing $gz"
  header=$(od -An -tx1 -N9 "$root/$gz" | tr -d ' \n')
  [ "$header" = 1f8b08000000000002 ] || fail "$gz: gzip header $header"
  gzip -t "$root/$gz" || fail "$gz is not whole"
done
for language in man1 ja/man1; do
  [ "$(readlink "$root/share/man/$language/shisoku-utf8.1.gz")" = \
    shisoku.1.gz ] || fail "$language/shisoku-utf8.1.gz is no link"
  # man/'s page, with the project's address if any (cmake/manual_pages.cmake)
  gzip -dc "$root/share/man/$language/shisoku.1.gz" |
    cmp -s - "$build/manual/${language%man1}shisoku.1" ||
    fail "$language/shisoku.1.gz is not the page"
done
gzip -dc "$root/share/doc/shisoku/changelog.Debian.gz" |
  cmp -s - "$source/debian/changelog" || fail "changelog.Debian.gz"

# The copyright file: machine-readable, with LICENSE's text below its
# copyright line as the licence paragraph.
copyright=$root/share/doc/shisoku/copyright
head -n 1 "$copyright" | grep -q -x -F \
  'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright: no Format line"
grep -q -x 'Copyright: 2026 the shisoku developers' "$copyright" ||
  fail "copyright: no Copyright field"
sed -n '/^License: Expat$/,$p' "$copyright" | sed '1,/^$/d' | sed '1d' |
  sed 's/^ //; s/^\.$//' >"$work/licence.txt"
sed '1,/^Copyright (c) 2026 the shisoku developers$/d' "$source/LICENSE" |
  sed '1d' >"$work/LICENSE.txt"
diff "$work/LICENSE.txt" "$work/licence.txt" ||
  fail "the copyright file's licence is not LICENSE's"

# 5 + 3, then stop: the result line in UTF-8, a normal end.
printf '1\n5 3\n1\n' | "$root/bin/shisoku-utf8" >"$work/session.txt" \
  2>"$work/error.txt"
status=$?
[ $status -eq 0 ] || fail "exit status $status"
[ ! -s "$work/error.txt" ] || fail "standard error: $(cat "$work/error.txt")"
grep -F -q '5.000+3.000の答えは8.000です' "$work/session.txt" ||
  fail "no UTF-8 result line in: $(cat "$work/session.txt")"

# man finds both pages by name, the Japanese one with -L ja, and formats
# them without a warning.
for program in shisoku shisoku-utf8; do
  for language in en ja; do
    page=$(LC_ALL=C.UTF-8 MANPATH="$root/share/man" MANWIDTH=80 \
      man -L $language --warnings "$program" 2>"$work/man.err")
    [ ! -s "$work/man.err" ] || fail "man -L $language: $(cat "$work/man.err")"
    case $language in
      en) expected='interactive four-operation calculator' ;;
      ja) expected='テキストコンソールで使う対話式の四則演算電卓' ;;
    esac
    echo "$page" | grep -F -q "$expected" ||
      fail "man -L $language $program shows no $expected"
  done
done

# Time stamps: the commit's date, when the sources are a clone.
if epoch=$(git -C "$source" log -1 --format=%ct 2>/dev/null) &&
  [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  stamp=$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
  dpkg-deb --fsys-tarfile "$deb" | tar -t -v --full-time --utc -f - |
    grep -v -F " $stamp " && fail "time stamps other than $stamp"
fi

# The same sources built again in another folder (under another umask,
# which must not matter to what is built) and packaged: the same bytes.
# cpack records its umask in the package, so both run under 022.
second=$work/second
(
  umask 077
  "$cmake" -S "$source" -B "$second" -DSHISOKU_TESTS=OFF \
    "-DCMAKE_BUILD_TYPE=$(cached CMAKE_BUILD_TYPE)" \
    "-DCMAKE_CXX_COMPILER=$(cached CMAKE_CXX_COMPILER)" \
    "-DSHISOKU_ARITHMETIC=$(cached SHISOKU_ARITHMETIC)" \
    "-DSHISOKU_MAINTAINER=$(cached SHISOKU_MAINTAINER)" \
    "-DSHISOKU_SOURCE_URL=$(cached SHISOKU_SOURCE_URL)" >"$work/second.log" &&
    "$cmake" --build "$second" --parallel "$(nproc)" >>"$work/second.log"
) 2>&1 || { cat "$work/second.log"; fail "second build"; }

# Both trees packaged at the same time, each watched by strace: neither
# writes outside its build tree and the folder its package goes to (cpack
# -B, else the folder cpack runs in), and both give the first package's
# bytes. Both trees are built whole, so cpack has nothing to compile.
(cd "$work" && strace -f -qq -e trace=%file -o "$work/first.trace" \
  "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/once-more" \
  >"$work/once-more.log" 2>&1) &
first=$!
(cd "$second" && strace -f -qq -e trace=%file -o "$work/second.trace" \
  "$cpack" -G DEB --config "$second/CPackConfig.cmake" \
  >"$work/again.log" 2>&1) &
wait $first || { cat "$work/once-more.log"; fail "cpack in $build, beside another"; }
wait $! || { cat "$work/again.log"; fail "cpack in $second, beside another"; }
outside=$(python3 "$source/tests/package/written_outside.py" \
  "$work/first.trace" "$build" "$work/once-more")
[ -z "$outside" ] || fail "packaging $build wrote outside it:
$outside"
outside=$(python3 "$source/tests/package/written_outside.py" \
  "$work/second.trace" "$second")
[ -z "$outside" ] || fail "packaging $second wrote outside it:
$outside"
for again in "$work"/once-more/*.deb "$second"/*.deb; do
  cmp "$deb" "$again" || fail "two builds of the same sources differ"
done

echo "package $(basename "$deb"): lintian-clean, installs, runs, reproducible"
