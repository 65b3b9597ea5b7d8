#!/usr/bin/env bash
# Makes the release of the commit checked out and checks it: dist/ holds,
# for the version of CMakeLists.txt's project() (which the changelog, NEWS.md
# and the manual pages must repeat),
#   shisoku_<v>_{amd64,arm64,riscv64,s390x}.deb
#   shisoku-<v>-linux-{x86_64,aarch64,riscv64,s390x}.tar.gz
#   shisoku-<v>-windows-x86_64.zip
#   shisoku-<v>-web.tar.gz, and beside it shisoku.html, the page in one file
#   shisoku-<v>-notes.md, this version's section of NEWS.md
#   shisoku-<v>-source.tar.gz, shisoku's own source (git archive)
#   shisoku_<v>-<r>.dsc, shisoku_<v>.orig.tar.gz and
#   shisoku_<v>-<r>.debian.tar.xz, the Debian source package
#   (tools/debian_source.sh)
#   the C library's Debian source packages (.dsc and the files it lists),
#   for the tarballs' statically linked programs
#   <artifact>.spdx.json, the SBOM of each artifact above
#   SHA256SUMS, and SHA256SUMS.asc when SHISOKU_SIGNING_KEY names a key
# and tests/release/test_release.py has unpacked and run every one of them.
# Two runs from the same commit give the same bytes (doc/release.md).
#
# Usage: tools/release.sh [--reuse] [--only BUILDS] [--dist FOLDER]
#                         [--no-check] [--dirty]
#   --reuse       build in the folders .ci/run builds and tests (build,
#                 build-aarch64, build-riscv64, build-s390x, build-windows,
#                 build-web), first checked to be configured as a release
#                 is; without it, in build-release/ from a configuration of
#                 its own
#   --only BUILDS some of native,aarch64,riscv64,s390x,windows,web
#                 (comma-separated): only their artifacts
#   --dist FOLDER where the artifacts go (default dist/), replacing those
#                 of an earlier release; it may hold nothing else
#   --no-check    no release test
#   --dirty       allow changes that are not committed (the release is then
#                 of no commit, and its time stamps are the last commit's)
# Environment:
#   SHISOKU_SOURCE_URL   the project's address, configured into the builds
#   SHISOKU_MAINTAINER   the packages' Maintainer, configured into the builds
#   SHISOKU_SIGNING_KEY  a gpg key (its id, fingerprint or address): signs
#                        SHA256SUMS as SHA256SUMS.asc; without it, no
#                        signature
#   SHISOKU_SOURCE_CACHE where the C library's sources are kept once
#                        fetched (default ~/.cache/shisoku/sources)
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
cd "$source"

reuse=false
only=native,aarch64,riscv64,s390x,windows,web
dist=$source/dist
check=true
dirty=false
while (($#)); do
  case $1 in
    --reuse) reuse=true ;;
    --only) only=$2; shift ;;
    --dist) dist=$(mkdir -p "$2" && cd "$2" && pwd); shift ;;
    --no-check) check=false ;;
    --dirty) dirty=true ;;
    *) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
  esac
  shift
done
IFS=, read -r -a builds <<<"$only"
for name in "${builds[@]}"; do
  case $name in
    native | aarch64 | riscv64 | s390x | windows | web) ;;
    *) echo "release: no build named $name" >&2; exit 2 ;;
  esac
done

say() { printf '== release: %s\n' "$*"; }
fail() { echo "release: $*" >&2; exit 1; }

# Every other place that carries the version says project(VERSION)'s: the
# changelog's newest entry (its upstream part, before the Debian revision),
# the newest section of the release notes and both manual pages' footers.
check_versions() {
  local changelog news page footer
  changelog=$(python3 tools/release_facts.py debian-version) || exit 1
  [ "${changelog%-*}" = "$version" ] ||
    fail "CMakeLists.txt says $version, debian/changelog says $changelog"
  news=$(sed -n 's/^## \([0-9][0-9.]*\)\( .*\)\{0,1\}$/\1/p' NEWS.md | head -n 1)
  [ "$news" = "$version" ] ||
    fail "CMakeLists.txt says $version, NEWS.md's newest section '$news'"
  for page in man/shisoku.1 man/ja/shisoku.1; do
    footer=$(sed -n 's/^\.TH .*"shisoku \([^"]*\)".*/\1/p' "$page")
    [ "$footer" = "$version" ] ||
      fail "CMakeLists.txt says $version, the footer of $page '$footer'"
  done
}

# The artifacts of an earlier release are replaced; anything else there
# stops the release before it has built anything.
# (find(1) tests: shisoku's artifacts and SBOMs, the sums and their
# signature, the C library's Debian source packages)
release_files=(-name 'shisoku*' -o -name 'SHA256SUMS*' -o -name '*.dsc'
  -o -name '*_*.tar.*')
if [ -d "$dist" ] && find "$dist" -mindepth 1 -maxdepth 1 \
  ! \( -type f \( "${release_files[@]}" \) \) | grep -q .; then
  fail "$dist holds more than a release's files: give an empty folder"
fi

# Everything made here is made as Debian's own package builds make it:
# cpack writes the umask into the modes of a package's members.
umask 022
export LC_ALL=C TZ=UTC

git rev-parse --git-dir >/dev/null 2>&1 || fail "not a git clone"
if ! $dirty && [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  fail "uncommitted changes (commit them, or --dirty)"
fi
commit=$(git rev-parse HEAD)
SOURCE_DATE_EPOCH=$(python3 tools/release_facts.py epoch) || exit 1
export SOURCE_DATE_EPOCH

# The version: project(VERSION) alone (tools/release_facts.py reads it).
version=$(python3 tools/release_facts.py version) || exit 1
check_versions
say "shisoku $version, commit $commit ($(date -u -d "@$SOURCE_DATE_EPOCH" '+%F %T'))"

jobs=$(nproc 2>/dev/null || echo 2)

# What each build is: its folder, its toolchain file, the Debian
# architecture and the processor it names its artifacts with.
folder_of() {
  if $reuse; then
    case $1 in native) echo "$source/build" ;; *) echo "$source/build-$1" ;; esac
  else
    echo "$source/build-release/$1"
  fi
}
toolchain_of() {
  case $1 in
    native) echo "" ;;
    windows) echo "$source/cmake/mingw-w64-x86_64.cmake" ;;
    web) echo "$source/cmake/wasm32-wasi.cmake" ;;
    *) echo "$source/cmake/$1-linux-gnu.cmake" ;;
  esac
}
processor_of() { case $1 in native) echo x86_64 ;; *) echo "$1" ;; esac; }
cached() { sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"; }

configure() {  # NAME FOLDER: the release's own configuration
  local toolchain
  toolchain=$(toolchain_of "$1")
  mkdir -p "$2"
  cmake -S "$source" -B "$2" -DCMAKE_BUILD_TYPE=Release -DSHISOKU_TESTS=OFF \
    ${toolchain:+"-DCMAKE_TOOLCHAIN_FILE=$toolchain"} \
    "-DSHISOKU_SOURCE_URL=${SHISOKU_SOURCE_URL-}" \
    "-DSHISOKU_MAINTAINER=${SHISOKU_MAINTAINER-}" >"$2.log" 2>&1 ||
    { cat "$2.log"; fail "configuring $1 in $2"; }
}

# A folder .ci/run built must be configured as the release's own would be
# (optimised, not sanitized, static, the default arithmetic, no flags of
# its own): compared with a configuration made for the purpose.
check_reusable() {
  local name=$1 folder=$2 scratch=$work/configured-$1 key
  [ -f "$folder/CMakeCache.txt" ] || fail "$folder: not configured"
  [ "$(cached "$folder" CMAKE_HOME_DIRECTORY)" = "$source" ] ||
    fail "$folder: configured from other sources"
  configure "$name" "$scratch"
  for key in CMAKE_BUILD_TYPE CMAKE_TOOLCHAIN_FILE CMAKE_CXX_COMPILER \
    CMAKE_CXX_FLAGS CMAKE_CXX_FLAGS_RELEASE CMAKE_EXE_LINKER_FLAGS \
    CMAKE_EXE_LINKER_FLAGS_RELEASE SHISOKU_ARITHMETIC SHISOKU_STATIC \
    SHISOKU_SANITIZE SHISOKU_MAINTAINER SHISOKU_SOURCE_URL; do
    [ "$(cached "$folder" $key)" = "$(cached "$scratch" $key)" ] ||
      fail "$folder: $key is '$(cached "$folder" $key)', a release's is '$(cached "$scratch" $key)'"
  done
}

build() {
  local name=$1 folder targets
  folder=$(folder_of "$name")
  if $reuse; then
    check_reusable "$name" "$folder"
  else
    configure "$name" "$folder"
  fi
  case $name in
    windows) targets="shisoku shisoku-utf8 shisoku_manual_text" ;;
    web) targets=shisoku_web ;;
    *) targets="shisoku shisoku-utf8 shisoku-package shisoku-utf8-package
                shisoku_manual_pages shisoku_changelog" ;;
  esac
  # shellcheck disable=SC2086  # the targets are words
  cmake --build "$folder" -j"$jobs" --target $targets >"$work/build-$name.log" ||
    { cat "$work/build-$name.log"; fail "building $name"; }
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/dist
mkdir -p "$stage"

strip_into() {  # BUILD_FOLDER PROGRAM DESTINATION: a stripped copy
  "$(cached "$1" CMAKE_STRIP)" --strip-all -o "$3" "$1/$2"
}

# A README from its template: the version, the processor, and the
# project's address, whose line is left out when there is none.
readme() {  # TEMPLATE BUILD_FOLDER PROCESSOR
  sed "s/@VERSION@/$version/; s/@PROCESSOR@/$3/" "$1" |
    URL=$(cached "$2" SHISOKU_SOURCE_URL) awk '
      i = index($0, "@URL@") {
        if (ENVIRON["URL"] == "") next
        $0 = substr($0, 1, i - 1) ENVIRON["URL"] substr($0, i + 5)
      }
      { print }'
}

# For Windows editors: UTF-8 with a byte-order mark, CR LF line ends.
windows_text() {  # FILE DESTINATION
  { printf '\357\273\277'; sed 's/$/\r/' "$1"; } >"$2"
}

# This version's section of the release notes, then the commit it was
# made from and whether SHA256SUMS is signed.
release_notes() {
  awk -v v="$version" '/^## / { on = ($2 == v) } on' NEWS.md
  printf '\nMade from the commit %s.\n' "$commit"
  if [ -n "${SHISOKU_SIGNING_KEY-}" ]; then
    printf '%s\n' "SHA256SUMS is signed: gpg --verify SHA256SUMS.asc SHA256SUMS," \
      "then sha256sum -c SHA256SUMS."
  else
    printf '%s\n' "This release is not signed: SHA256SUMS shows that the files" \
      "came whole, not who made them (sha256sum -c SHA256SUMS)."
  fi
}

# What an artifact's programs contain from elsewhere, read from their link
# maps by tools/linked_packages.py; the notices and the SBOM are made from
# it, and the release test reads the maps again (kept in $work/maps).
contents_of() {  # NAME static|package: prints the JSON file's name
  local name=$1 kind=$2 folder out npm=() maps
  folder=$(folder_of "$name")
  out=$work/contents-$name-$kind.json
  case $name-$kind in
    windows-static) maps="shisoku.exe.map shisoku-utf8.exe.map" ;;
    web-static)
      maps=shisoku-utf8.wasm.map
      npm=(--npm "$folder/npm/node_modules")
      ;;
    *-static) maps="shisoku.map shisoku-utf8.map" ;;
    *-package) maps="package/shisoku.map package/shisoku-utf8.map" ;;
  esac
  mkdir -p "$work/maps/$name-$kind"
  for map in $maps; do
    cp "$folder/$map" "$work/maps/$name-$kind/" || fail "no link map $folder/$map"
  done
  python3 tools/linked_packages.py "${npm[@]}" "$work/maps/$name-$kind"/*.map \
    >"$out" || fail "what the $name programs contain"
  echo "$out"
}

# ARTIFACT CONTENTS: the artifact's SBOM beside it.
sbom() {
  python3 tools/sbom.py "$stage/$1" "$2" "$stage/$1.spdx.json" "$version" \
    "$commit" ||
    fail "the SBOM of $1"
}

# shisoku's own source: the commit's files (git archive), packed as every
# other archive is.
source_archive=shisoku-$version-source.tar.gz
package_source() {
  mkdir "$work/source"
  git archive --format=tar --prefix="shisoku-$version/" "$commit" |
    tar -x -C "$work/source" || fail "git archive"
  python3 tools/archive.py "$stage/$source_archive" "$work/source/shisoku-$version"
}

# The notices of an archive's programs (tools/notices.py), written into the
# archive's folder; a static C library's Debian sources go into the release
# (tools/c_library_sources.py), fetched once into a cache.
write_notices() {  # CONTENTS FILE [--crlf]
  local listed
  listed=$work/c-library-sources-$(basename "$1")
  python3 tools/c_library_sources.py "$1" \
    "${SHISOKU_SOURCE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/shisoku/sources}" \
    "$stage" >"$listed" || fail "the C library's sources"
  python3 tools/notices.py "$1" "$2" ${3:+"$3"} \
    --source-archive "$source_archive" --c-library-sources "$listed" ||
    fail "the notices in $2"
}

# The Debian package of a Linux build, by cpack.
package_deb() {
  local name=$1 folder out contents
  folder=$(folder_of "$name")
  out=$work/cpack-$name
  cpack -G DEB --config "$folder/CPackConfig.cmake" -B "$out" \
    >"$out.log" 2>&1 || { cat "$out.log"; fail "cpack for $name"; }
  set -- "$out"/*.deb
  if [ $# -ne 1 ] || [ ! -f "$1" ]; then fail "cpack for $name made: $*"; fi
  mv "$1" "$stage/"
  contents=$(contents_of "$name" package)
  sbom "$(basename "$1")" "$contents"
}

# The two static programs, both manual pages (with the project's address,
# if any), LICENSE, NEWS.md and a README in both languages.
package_linux_tarball() {
  local name=$1 folder processor root contents
  folder=$(folder_of "$name")
  processor=$(processor_of "$name")
  root=$work/shisoku-$version-linux-$processor
  mkdir -p "$root/man/man1" "$root/man/ja/man1"
  for program in shisoku shisoku-utf8; do
    strip_into "$folder" "$program" "$root/$program"
  done
  cp "$folder/manual/shisoku.1" "$root/man/man1/shisoku.1"
  cp "$folder/manual/ja/shisoku.1" "$root/man/ja/man1/shisoku.1"
  add_utf8_pages "$root/man"
  cp LICENSE "$root/LICENSE"
  cp NEWS.md "$root/NEWS.md"
  readme tools/readme-linux.in "$folder" "$processor" >"$root/README"
  contents=$(contents_of "$name" static)
  write_notices "$contents" "$root/NOTICES"
  python3 tools/archive.py "$stage/$(basename "$root").tar.gz" "$root"
  sbom "$(basename "$root").tar.gz" "$contents"
}

# shisoku-utf8(1) in each language: a page that includes shisoku(1) (man
# reads .so relative to the top of the man folder), which every unpacking
# tool keeps, where a symbolic link might not survive.
add_utf8_pages() {  # MAN_FOLDER
  local page
  for page in "$1/man1" "$1/ja/man1"; do
    printf '.so man1/shisoku.1\n' >"$page/shisoku-utf8.1"
  done
}

# The two programs, the manual as text in both languages, and LICENSE.txt,
# NEWS.txt and a README.txt in both languages, for Windows editors. strip
# writes the PE header's time stamp: SOURCE_DATE_EPOCH, set above.
package_windows_zip() {
  local folder root contents
  folder=$(folder_of windows)
  root=$work/shisoku-$version-windows-x86_64
  mkdir -p "$root"
  for program in shisoku.exe shisoku-utf8.exe; do
    strip_into "$folder" "$program" "$root/$program"
  done
  sed 's/$/\r/' LICENSE >"$root/LICENSE.txt"
  readme tools/readme-windows.in "$folder" x86-64 >"$work/README.txt"
  windows_text "$work/README.txt" "$root/README.txt"
  tools/news_text.sh NEWS.md >"$work/NEWS.txt"
  windows_text "$work/NEWS.txt" "$root/NEWS.txt"
  cp "$folder/manual/manual-en.txt" "$folder/manual/manual-ja.txt" "$root/"
  contents=$(contents_of windows static)
  write_notices "$contents" "$root/NOTICES.txt" --crlf
  python3 tools/archive.py "$stage/$(basename "$root").zip" "$root"
  sbom "$(basename "$root").zip" "$contents"
}

# The static site with NEWS.md, a README in both languages, the page
# whole in one file and the notices; beside it that page again.
package_web() {
  local folder root contents
  folder=$(folder_of web)
  root=$work/shisoku-$version-web
  cp -R "$folder/web" "$root"
  cp NEWS.md "$root/NEWS.md"
  readme tools/readme-web.in "$folder" "" >"$root/README.txt"
  cp "$folder/shisoku.html" "$root/shisoku.html"
  contents=$(contents_of web static)
  write_notices "$contents" "$root/NOTICES.txt"
  python3 tools/archive.py "$stage/$(basename "$root").tar.gz" "$root"
  sbom "$(basename "$root").tar.gz" "$contents"
  cp "$folder/shisoku.html" "$stage/shisoku.html"
  sbom shisoku.html "$contents"
}

for name in "${builds[@]}"; do
  say "building $name in $(folder_of "$name")"
  build "$name"
  case $name in
    windows) package_windows_zip ;;
    web) package_web ;;
    *) package_deb "$name"; package_linux_tarball "$name" ;;
  esac
done
package_source
tools/debian_source.sh "$stage" --source-only ||
  fail "the Debian source package"

release_notes >"$stage/shisoku-$version-notes.md"
find "$stage" -maxdepth 1 -type f -printf '%f\n' | sort >"$work/names"
(cd "$stage" && xargs sha256sum <"$work/names" >"$work/SHA256SUMS")
mv "$work/SHA256SUMS" "$stage/"
tools/sign_sums.sh "$stage"
mkdir -p "$dist"
find "$dist" -mindepth 1 -maxdepth 1 \( "${release_files[@]}" \) -type f -delete
cp "$stage"/* "$dist/"
say "dist/ ($dist), in bytes:"
(cd "$dist" && stat -c '%12s  %n' -- *)

if $check; then
  say "checking every artifact (tests/release/test_release.py)"
  python3 tests/release/test_release.py --dist "$dist" --only "$only" \
    --maps "$work/maps"
fi
