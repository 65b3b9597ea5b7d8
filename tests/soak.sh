#!/usr/bin/env bash
# The tests that start other programs (Wine, a pseudo-terminal, the release's
# emulators and browser), many rounds in a row on two cores that stress-ng
# keeps busy beside them, to catch what fails by chance. Too long for
# .ci/run; doc/testing.md says when to run it.
#
#   tests/soak.sh [--rounds N] [--cores LIST] [--parts P1,P2,...]
#     --rounds N    rounds of every part (default 20)
#     --cores LIST  the cores for the tests and the load (default 0,1)
#     --parts       some of wine-sessions, native-sessions, windows-console,
#                   terminal, streams, release (default all but release)
#
# From the source folder, after .ci/run or these builds: build/ (configured
# with -DSHISOKU_TESTS=ON) and build-windows/. The release part runs
# tools/release.sh --dirty (in build-release/, its own configuration) for
# the x86-64 and Windows artifacts, and the web's too when build-web/ is
# there: the release test's Windows and web parts, with the reference they
# need.
# Prints a line per failure (its log kept in the soak's folder) and, at the end, the passes and
# failures of each part; exits 1 if anything failed.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=20
cores=0,1
parts=wine-sessions,native-sessions,windows-console,terminal,streams
while (($#)); do
  case $1 in
    --rounds) rounds=$2; shift ;;
    --cores) cores=$2; shift ;;
    --parts) parts=$2; shift ;;
    *) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
  esac
  shift
done
IFS=, read -r -a chosen <<<"$parts"

if ! command -v stress-ng >/dev/null; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    stress-ng >/dev/null
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/shisoku_soak_XXXXXX")
wine_prefix=$work/wine-prefix
stress=""
finish() {
  [ -n "$stress" ] && kill "$stress" 2>/dev/null
  tests/support/wine.sh stop "$wine_prefix" 2>/dev/null || true
}
trap finish EXIT

# One CPU worker per core and one disk writer, on the tests' own cores.
count=$(($(tr -cd , <<<"$cores" | wc -c) + 1))
taskset -c "$cores" stress-ng --cpu "$count" --hdd 1 --hdd-bytes 64M \
  --temp-path "$work" --timeout 0 >/dev/null 2>&1 &
stress=$!

release_builds=native,windows
[ -d build-web ] && release_builds=$release_builds,web
export work wine_prefix release_builds

# Each part is one command; its output goes to a log, kept when it fails.
part() {
  case $1 in
    wine-sessions)
      tests/support/wine.sh ready "$wine_prefix" &&
        WINEPREFIX=$wine_prefix SHISOKU_PROGRAM="$PWD/build-windows/shisoku.exe" \
          SHISOKU_RUNNER="$PWD/tests/support/wine.sh" SHISOKU_LINE_BREAK=crlf \
          build/tests/shisoku_session_tests ;;
    native-sessions) build/tests/shisoku_session_tests ;;
    windows-console)
      ctest --test-dir build-windows -R windows_console --output-on-failure ;;
    terminal) python3 tests/terminal/test_terminal.py --program build/shisoku ;;
    streams) python3 tests/terminal/test_streams.py --program build/shisoku ;;
    release)
      # Judged by the release test's Windows and web parts alone: the rest
      # of the release starts no other program.
      tools/release.sh --dirty --only "$release_builds" --dist "$work/dist" \
        >"$work/release.out" 2>&1
      cat "$work/release.out"
      grep -q "(__main__.WindowsZip.test_zip) ... ok$" "$work/release.out" &&
        { [[ $release_builds != *web* ]] ||
          grep -q "(__main__.WebArchive.test_page_in_the_browser) ... ok$" \
            "$work/release.out"; } ;;
    *) echo "no part named $1" >&2; return 2 ;;
  esac
}

declare -A passed failed
for name in "${chosen[@]}"; do passed[$name]=0 failed[$name]=0; done
for ((round = 1; round <= rounds; round++)); do
  for name in "${chosen[@]}"; do
    log=$work/$name.$round.log
    if taskset -c "$cores" bash -c "$(declare -f part); part $name" \
      </dev/null >"$log" 2>&1; then
      passed[$name]=$((passed[$name] + 1))
      rm -f "$log"
    else
      failed[$name]=$((failed[$name] + 1))
      echo "round $round: $name FAILED ($log)"
    fi
  done
  line="round $round/$rounds:"
  for name in "${chosen[@]}"; do
    line="$line $name ${passed[$name]}/${failed[$name]}"
  done
  echo "$line (passed/failed so far)"
done

echo "after $rounds rounds on cores $cores beside stress-ng:"
bad=0
for name in "${chosen[@]}"; do
  printf '  %-16s %4d passed %4d failed\n' "$name" "${passed[$name]}" \
    "${failed[$name]}"
  bad=$((bad + failed[$name]))
done
((bad == 0))
