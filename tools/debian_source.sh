#!/usr/bin/env bash
# Makes the Debian source package of the commit checked out, as a Debian
# developer would upload it, and builds it:
#   shisoku_<v>-<r>.dsc, shisoku_<v>.orig.tar.gz (the commit's files
#   without debian/, packed as every release archive is) and
#   shisoku_<v>-<r>.debian.tar.xz, by dpkg-source;
#   then, by dpkg-buildpackage -us -uc in the commit's clean tree, the
#   binary package, and lintian on the .dsc and the .changes.
# Usage: tools/debian_source.sh OUTPUT_FOLDER [--source-only]
#   OUTPUT_FOLDER gets the three source files and, unless --source-only,
#   the built .deb, the .changes and lintian's output (lintian.txt).
# SOURCE_DATE_EPOCH: the commit's date unless set.
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "$1" && cd "$1" && pwd)
only_source=false
[ "${2-}" = --source-only ] && only_source=true
fail() { echo "debian_source: $*" >&2; exit 1; }

cd "$source"
version=$(python3 tools/release_facts.py version) || exit 1
debian=$(python3 tools/release_facts.py debian-version) || exit 1
SOURCE_DATE_EPOCH=$(python3 tools/release_facts.py epoch) || exit 1
export SOURCE_DATE_EPOCH LC_ALL=C TZ=UTC
umask 022

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
top=$work/shisoku-$version
git archive --format=tar --prefix="shisoku-$version/" HEAD | tar -x -C "$work"
mv "$top/debian" "$work/debian"
python3 tools/archive.py "$work/shisoku_$version.orig.tar.gz" "$top"
mv "$work/debian" "$top/debian"
# dpkg-buildpackage in the clean tree of the commit: first the source
# package (dpkg-source), then, unless --source-only, the binary one.
if $only_source; then build=(-S); else build=(); fi
(cd "$top" && dpkg-buildpackage -us -uc "${build[@]}" >"$work/build.log" 2>&1) ||
  { tail -n 60 "$work/build.log"; fail "dpkg-buildpackage -us -uc ${build[*]}"; }
files=("shisoku_$debian.dsc" "shisoku_$version.orig.tar.gz"
  "shisoku_$debian.debian.tar.xz")
for file in "${files[@]}"; do
  [ -f "$work/$file" ] || fail "dpkg-source made no $file"
  cp "$work/$file" "$out/"
done
$only_source && exit 0

arch=$(dpkg --print-architecture)
# (the .changes lists the .deb, its -dbgsym and the .buildinfo)
cp "$work"/shisoku*_"${debian}"_"$arch".* "$out/"
# lintian on the source package (.dsc) and on the upload (.changes: the
# source, the binary package and the build information): no tag at all.
lintian --pedantic --info "$out/shisoku_$debian.dsc" \
  "$out/shisoku_${debian}_$arch.changes" >"$out/lintian.txt" 2>&1 ||
  { cat "$out/lintian.txt"; fail "lintian did not run"; }
cat "$out/lintian.txt"
if grep -v -x 'running with root privileges is not recommended!' \
  "$out/lintian.txt" | grep -q .; then
  fail "lintian tags (above)"
fi
