#!/usr/bin/env bash
# Makes the release of the commit checked out and checks it: dist/ holds,
# for the version of CMakeLists.txt's project() (which debian/changelog
# must agree with),
#   shisoku_<v>_{amd64,arm64,riscv64,s390x}.deb
#   shisoku-<v>-linux-{x86_64,aarch64,riscv64,s390x}.tar.gz
#   shisoku-<v>-windows-x86_64.zip
#   shisoku-<v>-web.tar.gz, and beside it shisoku.html, the page in one file
#   shisoku-<v>-notes.md, this version's section of NEWS.md
#   SHA256SUMS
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
# In the environment, SHISOKU_SOURCE_URL (the project's address) and
# SHISOKU_MAINTAINER (the packages' Maintainer) configure the builds.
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
# newest section of the release notes and both manual pages' footers.
check_versions() {
  local news page footer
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
if [ -d "$dist" ] && find "$dist" -mindepth 1 -maxdepth 1 \
  ! \( -type f \( -name 'shisoku*' -o -name SHA256SUMS \) \) | grep -q .; then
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
: "${SOURCE_DATE_EPOCH:=$(git log -1 --format=%ct)}"
export SOURCE_DATE_EPOCH

# The version: project(VERSION) alone, which the changelog's newest entry
# must repeat.
version=$(sed -n 's/^project(shisoku VERSION \([0-9][0-9.]*\) .*/\1/p' \
  CMakeLists.txt)
changelog=$(sed -n '1s/^shisoku (\([^)]*\)).*/\1/p' debian/changelog)
[ -n "$version" ] || fail "no project(shisoku VERSION ...) in CMakeLists.txt"
[ "$version" = "$changelog" ] ||
  fail "CMakeLists.txt says $version, debian/changelog says $changelog"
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

# This version's section of the release notes.
release_notes() {
  awk -v v="$version" '/^## / { on = ($2 == v) } on' NEWS.md
}

# The Debian package of a Linux build, by cpack.
package_deb() {
  local name=$1 folder out
  folder=$(folder_of "$name")
  out=$work/cpack-$name
  cpack -G DEB --config "$folder/CPackConfig.cmake" -B "$out" \
    >"$out.log" 2>&1 || { cat "$out.log"; fail "cpack for $name"; }
  set -- "$out"/*.deb
  if [ $# -ne 1 ] || [ ! -f "$1" ]; then fail "cpack for $name made: $*"; fi
  mv "$1" "$stage/"
}

# The two static programs, both manual pages (with the project's address,
# if any), LICENSE, NEWS.md and a README in both languages.
package_linux_tarball() {
  local name=$1 folder processor root
  folder=$(folder_of "$name")
  processor=$(processor_of "$name")
  root=$work/shisoku-$version-linux-$processor
  mkdir -p "$root/man/man1" "$root/man/ja/man1"
  for program in shisoku shisoku-utf8; do
    strip_into "$folder" "$program" "$root/$program"
  done
  cp "$folder/manual/shisoku.1" "$root/man/man1/shisoku.1"
  cp "$folder/manual/ja/shisoku.1" "$root/man/ja/man1/shisoku.1"
  cp LICENSE "$root/LICENSE"
  cp NEWS.md "$root/NEWS.md"
  readme tools/readme-linux.in "$folder" "$processor" >"$root/README"
  python3 tools/archive.py "$stage/$(basename "$root").tar.gz" "$root"
}

# The two programs, the manual as text in both languages, and LICENSE.txt,
# NEWS.txt and a README.txt in both languages, for Windows editors. strip
# writes the PE header's time stamp: SOURCE_DATE_EPOCH, set above.
package_windows_zip() {
  local folder root
  folder=$(folder_of windows)
  root=$work/shisoku-$version-windows-x86_64
  mkdir -p "$root"
  for program in shisoku.exe shisoku-utf8.exe; do
    strip_into "$folder" "$program" "$root/$program"
  done
  sed 's/$/\r/' LICENSE >"$root/LICENSE.txt"
  readme tools/readme-windows.in "$folder" x86-64 >"$work/README.txt"
  windows_text "$work/README.txt" "$root/README.txt"
  windows_text NEWS.md "$root/NEWS.txt"
  cp "$folder/manual/manual-en.txt" "$folder/manual/manual-ja.txt" "$root/"
  python3 tools/archive.py "$stage/$(basename "$root").zip" "$root"
}

# The static site with NEWS.md; beside it the page that is whole in one
# file.
package_web() {
  local folder root
  folder=$(folder_of web)
  root=$work/shisoku-$version-web
  cp -R "$folder/web" "$root"
  cp NEWS.md "$root/NEWS.md"
  python3 tools/archive.py "$stage/$(basename "$root").tar.gz" "$root"
  cp "$folder/shisoku.html" "$stage/shisoku.html"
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

release_notes >"$stage/shisoku-$version-notes.md"
find "$stage" -maxdepth 1 -type f -printf '%f\n' | sort >"$work/names"
(cd "$stage" && xargs sha256sum <"$work/names" >"$work/SHA256SUMS")
mv "$work/SHA256SUMS" "$stage/"
mkdir -p "$dist"
find "$dist" -mindepth 1 -maxdepth 1 \( -name 'shisoku*' -o -name SHA256SUMS \) \
  -type f -delete
cp "$stage"/* "$dist/"
say "dist/ ($dist), in bytes:"
(cd "$dist" && stat -c '%12s  %n' -- *)

if $check; then
  say "checking every artifact (tests/release/test_release.py)"
  python3 tests/release/test_release.py --dist "$dist" --only "$only"
fi
