#!/usr/bin/env bash
# Builds the fuzz targets in build-fuzz and runs each one for a fixed time,
# starting from the committed seeds. Fails on any crash, failed check,
# timeout, leak or memory limit; the failing input is kept in
# fuzz/artifacts/ and shown in hex.
#
# Usage: fuzz/run.sh [seconds per target]   (default 60)
# CXX names the compiler (default clang++; libFuzzer needs clang).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build=build-fuzz
jobs=$(nproc 2>/dev/null || echo 2)
targets=(reads dialogue differential working_precision decimal_to_extended)

if ! grep -q 'add_subdirectory(fuzz)' CMakeLists.txt; then
  echo "fuzz/run.sh: the top-level CMakeLists.txt does not add fuzz/" >&2
  exit 1
fi

echo "== build the fuzz targets in $build"
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER="${CXX:-clang++}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSHISOKU_FUZZ=ON -DSHISOKU_TESTS=OFF \
  >/dev/null
cmake --build "$build" -j"$jobs" --target shisoku_fuzzers

# The seeds are copied: libFuzzer adds what it finds to the corpus
# directory, and the repository's copy stays as committed.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# ASan keeps freed memory in quarantine (256 MB by default), which alone
# would pass the RSS limit.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

# Inputs longer than max_len are cut when loaded as seeds, so each seed is
# first run once in full (the 65535-digit integer, the 16 KiB blocks);
# fuzzing then stays at lengths that keep the runs fast.
declare -A max_len=([reads]=4096 [dialogue]=4096 [differential]=16
                  [working_precision]=20 [decimal_to_extended]=300)
limits=(-timeout=10 -rss_limit_mb=256 -malloc_limit_mb=64)

# Runs the fuzzer `target` with the remaining arguments; on failure shows
# the log's end and keeps and shows the input.
run() {
  local target=$1 log=$work/$1.log
  shift
  mkdir -p "$work/artifacts/$target"
  if "$build/fuzz/shisoku_${target}_fuzzer" "${limits[@]}" \
      -artifact_prefix="$work/artifacts/$target/" "$@" >"$log" 2>&1; then
    return 0
  fi
  echo "-- $target failed; the end of its log:"
  tail -n 60 "$log"
  mkdir -p "fuzz/artifacts/$target"
  for artifact in "$work/artifacts/$target"/*; do
    [ -e "$artifact" ] || continue
    cp "$artifact" "fuzz/artifacts/$target/"
    echo "-- input kept as fuzz/artifacts/$target/$(basename "$artifact"):"
    od -A d -t x1z -v "$artifact" | head -n 40
  done
  return 1
}

failed=()
for target in "${targets[@]}"; do
  echo "== $target: the seeds in full, then fuzzing for ${seconds} s"
  cp -r "fuzz/corpus/$target" "$work/$target"
  if run "$target" "fuzz/corpus/$target"/* &&
     run "$target" -max_total_time="$seconds" -max_len="${max_len[$target]}" \
       -print_final_stats=1 "$work/$target"; then
    grep -E '^(Done|stat::peak_rss_mb)' "$work/$target.log"
  else
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "== fuzzing failed: ${failed[*]}"
  exit 1
fi
echo "== fuzzing passed"
