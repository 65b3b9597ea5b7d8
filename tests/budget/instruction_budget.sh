#!/bin/sh
# The instructions the optimised program takes per cycle, counted with
# callgrind, against the committed budget (budgets.txt). A change that only
# costs speed passes every other test; this one fails when it adds more
# than the margin to every cycle.
#
# Each program runs on two sessions of the bench mix, session-2000.in and
# session-200.in (the same first 200 cycles): the difference of the two
# counts is the cost of 1,800 cycles, with the start-up and the end taken
# out. The output goes to a file and is never looked at: valgrind's long
# double has 53 bits, so what the program prints under it is not its own.
#
# The program under test is BUILD_DIR's shisoku, held to the budget of its
# arithmetic; when that is the x87, the software arithmetic is built
# from the same sources into WORK_DIR/software and held to its own.
# SHISOKU_INSTRUCTION_BUDGET=N overrides the budget of BUILD_DIR's program
# for one run, SHISOKU_SOFTWARE_INSTRUCTION_BUDGET=N that of the software
# build made here.
#
# Usage: instruction_budget.sh SOURCE_DIR BUILD_DIR WORK_DIR CMAKE PROGRAM
set -u
here=$(cd "$(dirname "$0")" && pwd)
source=$1
build=$2
work=$3
cmake=$4
program=$5

long_session=$here/session-2000.in
short_session=$here/session-200.in
cycles=1800  # the cycles of the long session beyond the short one's

fail() {
  echo "FAIL: $*"
  exit 1
}

for tool in valgrind callgrind_annotate; do
  command -v "$tool" >/dev/null 2>&1 ||
    fail "$tool not found: install Debian's valgrind (apt-get install valgrind)"
done

# glibc picks its memcpy, memset, strlen and the like for the processor
# (under valgrind, the processor valgrind shows it), and the variants cost
# different numbers of instructions: the same x87 program took from 832 to
# 1,033 a cycle, as glibc was made to pick one or another. These tunables
# take every feature above the x86-64 baseline away from that choice, and
# fix the cache sizes and thresholds it reads from the processor, so that
# glibc takes its SSE2 variants, as it can on every x86-64 processor, with
# the same limits.
#
# Only what runs inside main is counted: glibc's start-up before it takes
# a few instructions more or fewer from one run to the next as it reads
# these tunables, which the difference of the two sessions would keep.
pinned_tunables=glibc.cpu.hwcaps=-AVX512F,-AVX512VL,-AVX512BW,-AVX2,-AVX,-AVX_Fast_Unaligned_Load,-ERMS,-FSRM,-Prefer_ERMS,-Prefer_FSRM,-SSSE3,-SSE4_1,-SSE4_2,-BMI1,-BMI2,-LZCNT,-MOVBE,-POPCNT,-RTM
pinned_tunables=$pinned_tunables:glibc.cpu.x86_data_cache_size=32768
pinned_tunables=$pinned_tunables:glibc.cpu.x86_shared_cache_size=1048576
pinned_tunables=$pinned_tunables:glibc.cpu.x86_non_temporal_threshold=786432
pinned_tunables=$pinned_tunables:glibc.cpu.x86_rep_movsb_threshold=2048
pinned_tunables=$pinned_tunables:glibc.cpu.x86_rep_stosb_threshold=2048

cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
committed_budget() { awk -v name="$1" '$1 == name { print $2 }' "$here/budgets.txt"; }
per_cycle() { awk -v n="$1" -v c="$cycles" 'BEGIN { printf "%.1f", n / c }'; }

mkdir -p "$work" || fail "cannot make $work"

# A program that never ends must not fill the disk or hold the test to its
# CTest timeout: each file a run writes is bounded (in 512-byte blocks; the
# output of the long session is under 1 MiB), and a run that outlasts its
# time is killed, with its process group, by timeout(1).
run_seconds=120
file_blocks=131072

count() { # NAME PROGRAM SESSION: the instructions, on standard output
  (ulimit -f "$file_blocks" &&
    GLIBC_TUNABLES=$pinned_tunables exec timeout -s KILL "$run_seconds" \
      valgrind --tool=callgrind --toggle-collect=main \
      --callgrind-out-file="$work/$1.callgrind" --log-file="$work/$1.valgrind" \
      "$2" <"$3" >"$work/$1.out" 2>"$work/$1.err")
  status=$?
  [ "$status" -eq 0 ] || {
    cat "$work/$1.valgrind" "$work/$1.err"
    fail "$2 ended with status $status under valgrind on $3"
  }
  instructions=$(sed -n 's/.*Collected : *\([0-9][0-9]*\)$/\1/p' "$work/$1.valgrind")
  [ -n "$instructions" ] || {
    cat "$work/$1.valgrind"
    fail "no instruction count in $work/$1.valgrind"
  }
  echo "$instructions"
}

# Every function of the two profiles, as callgrind_annotate lists it
# (self cost), the short session's count taken from the long one's and
# divided by the cycles: the ten costliest per cycle.
costliest() { # LONG_PROFILE SHORT_PROFILE
  for side in long short; do
    if [ "$side" = long ]; then profile=$1; else profile=$2; fi
    callgrind_annotate --threshold=100 "$profile" |
      sed -n '/file:function/,$p' | sed "s/^/$side /"
  done | awk -v cycles="$cycles" '
    {
      side = $1
      n = $2
      gsub(",", "", n)
      if (n !~ /^[0-9]+$/) next
      name = $0
      sub(/^[a-z]+ +[0-9,]+ +\([ 0-9.]+%\) +/, "", name)
      sub(/ \[[^]]*\]$/, "", name)
      sub(/^\?\?\?:/, "", name)
      cost[name] += side == "long" ? n : -n
    }
    END {
      for (name in cost)
        if (cost[name] > 0) printf "%8.1f  %s\n", cost[name] / cycles, name
    }' | sort -rn | head -n 10
}

failed=0
measure() { # LABEL PROGRAM BUDGET_NAME OVERRIDE_VARIABLE
  label=$1
  measured=$2
  budget=$(committed_budget "$3")
  [ -n "$budget" ] || fail "no budget for $3 in $here/budgets.txt"
  origin="committed in tests/budget/budgets.txt"
  eval "override=\${$4:-}"
  if [ -n "$override" ]; then
    case $override in
      *[!0-9]* | 0*) fail "$4=$override is not a positive whole number" ;;
    esac
    budget=$override
    origin="from $4, in place of the committed $(committed_budget "$3")"
  fi

  long=$(count "$label.long" "$measured" "$long_session") || { echo "$long"; exit 1; }
  short=$(count "$label.short" "$measured" "$short_session") || { echo "$short"; exit 1; }
  work_done=$((long - short))
  [ "$work_done" -gt 0 ] ||
    fail "$label: nothing counted inside main ($long on the long session, $short on the short)"

  # The pin above holds only while glibc knows the names it gives.
  variants=$(callgrind_annotate --threshold=100 "$work/$label.long.callgrind" |
    grep -o -E '__(mem|str|stp|wcs|wmem|raw)[a-z0-9_]*' |
    grep -E '_(avx|evex|ssse3|sse4|sse42|erms|rtm)' | sort -u | tr '\n' ' ')
  [ -z "$variants" ] ||
    fail "$label: glibc took $variants in place of the SSE2 variants that GLIBC_TUNABLES pins, so the count would depend on the processor; see the tunables in $0"

  line="$label ($measured): $(per_cycle "$work_done") instructions per cycle ($work_done over $cycles cycles), budget $budget ($origin)"
  if [ "$work_done" -gt $((budget * cycles)) ]; then
    failed=1
    echo "FAIL: $line"
    echo "The budget has room for $((budget * cycles)) instructions over the $cycles cycles."
    echo "The ten costliest functions, instructions per cycle (callgrind_annotate, self cost):"
    costliest "$work/$label.long.callgrind" "$work/$label.short.callgrind"
    echo "Profiles: $work/$label.long.callgrind and $work/$label.short.callgrind (callgrind_annotate FILE)."
    echo "The committed budgets were set with $(sed -n 's/^# toolchain: //p' "$here/budgets.txt"); this build's compiler: $(cached CMAKE_CXX_COMPILER) ($("$(cached CMAKE_CXX_COMPILER)" -dumpfullversion 2>/dev/null))."
  else
    echo "pass: $line, $(awk -v n="$work_done" -v b="$((budget * cycles))" \
      'BEGIN { printf "%.1f", (b - n) * 100 / n }')% above the count"
  fi
}

arithmetic=$(cached SHISOKU_ARITHMETIC)
case $arithmetic in
  x87 | software) ;;
  *) fail "no SHISOKU_ARITHMETIC in $build/CMakeCache.txt" ;;
esac
measure "$arithmetic" "$program" "$arithmetic" SHISOKU_INSTRUCTION_BUDGET

if [ "$arithmetic" = x87 ]; then
  # The software arithmetic from the same sources, with the same compiler,
  # generator, flags and linking.
  software=$work/software
  log=$work/software-build.log
  { "$cmake" -S "$source" -B "$software" -G "$(cached CMAKE_GENERATOR)" \
    -DCMAKE_BUILD_TYPE=Release -DSHISOKU_ARITHMETIC=software \
    -DSHISOKU_TESTS=OFF "-DCMAKE_CXX_COMPILER=$(cached CMAKE_CXX_COMPILER)" \
    "-DCMAKE_CXX_FLAGS=$(cached CMAKE_CXX_FLAGS)" \
    "-DSHISOKU_STATIC=$(cached SHISOKU_STATIC)" &&
    "$cmake" --build "$software" --target shisoku --parallel "$(nproc)"; } \
    >"$log" 2>&1 || { cat "$log"; fail "the software arithmetic's build"; }
  measure software "$software/shisoku" software \
    SHISOKU_SOFTWARE_INSTRUCTION_BUDGET
fi

exit "$failed"
