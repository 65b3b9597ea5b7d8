#!/usr/bin/env bash
# Whole-process figures for the built program, each beside a yardstick:
# batch time against the floor (the same output bytes written from
# memory), the obvious C program and mawk; the program's own work, its
# output discarded in the process, against the floor; start-up against a C
# program that only writes; the software arithmetic against the x87; peak
# resident memory; and user-space instructions per cycle counted with
# callgrind, ours and the two peers'. Run by hand; not part of CI.
#
#   bench/run.sh   (SAMPLES=21 CYCLES=100000 COUNT_CYCLES=10000 BUILD=build-bench)
#
# BUILD may name any folder holding a built shisoku (an older one, say),
# which is timed as it is; without it, build-bench is brought up to date
# from this tree first, like the discarding and software builds, so that
# every row is of the same sources. NO_SOFTWARE=1 leaves out the software
# arithmetic's row.
# Scratch files go to $WORK (default /tmp/shisoku-bench).
set -euo pipefail

HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/.." && pwd)
BUILD_GIVEN=${BUILD:+yes}
BUILD=${BUILD:-$ROOT/build-bench}
SOFTWARE_BUILD=${SOFTWARE_BUILD:-$ROOT/build-bench-software}
WORK=${WORK:-/tmp/shisoku-bench}
SAMPLES=${SAMPLES:-21}
CYCLES=${CYCLES:-100000}
COUNT_CYCLES=${COUNT_CYCLES:-10000}    # the session callgrind counts
STARTUP_SAMPLES=${STARTUP_SAMPLES:-21}  # each a mean of STARTUP_BATCH runs
STARTUP_BATCH=${STARTUP_BATCH:-200}
SPACES=${SPACES:-200000000}
TOP=${TOP:-12}                          # functions shown from callgrind

for tool in python3 gcc mawk valgrind callgrind_annotate bc /usr/bin/time taskset; do
  command -v "$tool" >/dev/null || {
    echo "run.sh: $tool is missing (apt-get install -y python3 gcc mawk valgrind bc time)" >&2
    exit 1
  }
done

PROGRAM=$BUILD/shisoku
if [[ -z $BUILD_GIVEN || ! -x $PROGRAM ]]; then
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD" -j"$(nproc)" --target shisoku >/dev/null
fi
# The same program on a host that discards its output: its own work alone.
# Built from this tree into its own folder, whatever BUILD names.
DISCARD_BUILD=${DISCARD_BUILD:-$ROOT/build-bench-discard}
cmake -S "$ROOT" -B "$DISCARD_BUILD" -DCMAKE_BUILD_TYPE=Release \
  -DSHISOKU_BENCH=ON -DSHISOKU_TESTS=OFF >/dev/null
cmake --build "$DISCARD_BUILD" -j"$(nproc)" --target shisoku_discard >/dev/null
DISCARD=$DISCARD_BUILD/bench/shisoku_discard
# The software arithmetic, once the branch has it.
SOFTWARE=
if [[ -f $ROOT/src/console/working_precision/software.cpp && -z ${NO_SOFTWARE:-} ]]; then
  cmake -S "$ROOT" -B "$SOFTWARE_BUILD" -DCMAKE_BUILD_TYPE=Release \
    -DSHISOKU_ARITHMETIC=software -DSHISOKU_TESTS=OFF >/dev/null
  cmake --build "$SOFTWARE_BUILD" -j"$(nproc)" --target shisoku >/dev/null
  SOFTWARE=$SOFTWARE_BUILD/shisoku
fi
DD=$(command -v dd)
MAWK=$(command -v mawk)

mkdir -p "$WORK"
cd "$WORK"

# Inputs and the yardsticks' inputs.
python3 "$HERE/make_session.py" session "$CYCLES" >session.in
python3 "$HERE/make_session.py" session "$COUNT_CYCLES" >count.in
python3 "$HERE/make_session.py" session 1 >one.in
python3 "$HERE/make_session.py" awk-data "$CYCLES" >awk.data
python3 "$HERE/make_session.py" awk-data "$COUNT_CYCLES" >count-awk.data
python3 "$HERE/make_session.py" awk-script >calc.awk
"$PROGRAM" <session.in >session.ref
"$PROGRAM" <one.in >one.ref

# The write-only program carries the one-cycle output in its image.
python3 - one.ref >write_only_bytes.h <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
print("static const unsigned char kBytes[] = {")
for i in range(0, len(data), 16):
    print("  " + ", ".join(str(b) for b in data[i:i + 16]) + ",")
print("};")
print(f"static const unsigned long kByteCount = {len(data)};")
PY
gcc -O2 -static -I. -o write_only "$HERE/write_only.c"
gcc -O2 -static -DOUTPUT_BYTES="\"$WORK/session.ref\"" -o floor "$HERE/floor.c"
# The same with the program's own output block size.
gcc -O2 -static -DOUTPUT_BYTES="\"$WORK/session.ref\"" \
  -DBLOCK_BYTES="(256 * 1024)" -o floor_256k "$HERE/floor.c"
gcc -O2 -static -o obvious "$HERE/obvious.c" -lm
gcc -O2 -o timer "$HERE/timer.c"
./write_only | cmp -s - one.ref || {
  echo "run.sh: write_only does not write the one-cycle output" >&2
  exit 1
}
for floor in ./floor ./floor_256k; do
  "$floor" | cmp -s - session.ref || {
    echo "run.sh: $floor does not write the session's output" >&2
    exit 1
  }
done
if [[ -n $SOFTWARE ]]; then
  "$SOFTWARE" <session.in | cmp -s - session.ref || {
    echo "run.sh: the software arithmetic writes other bytes" >&2
    exit 1
  }
fi

# The files just made (the floor's image alone is 33 MB) go to the disk
# now: written back while the first figures are timed, they slowed the
# program there by a quarter.
sync

# timer prints: median_a median_b ratio rss_a rss_b. Both programs of a
# figure run on one core, PIN (the last one unless set): unpinned, the same
# program's median here jumps between two levels some 30% apart from one
# run to the next, as the scheduler places it.
PIN=${PIN:-$(($(nproc) - 1))}
timed() { taskset -c "$PIN" ./timer "$SAMPLES" 1 "$@"; }
vs_floor=$(timed session.in out.a "$PROGRAM" -- session.in out.b ./floor)
vs_floor_256k=$(timed session.in out.a "$PROGRAM" -- session.in out.b ./floor_256k)
own_work=$(timed session.in out.a "$DISCARD" -- session.in out.b ./floor)
vs_obvious=$(timed session.in out.a "$PROGRAM" -- session.in out.b ./obvious)
vs_mawk=$(timed session.in out.a "$PROGRAM" -- awk.data out.b "$MAWK" -f calc.awk)
# dd copies the same bytes through user space in 64 KiB blocks: a read and
# a write for each, for scale.
vs_dd=$(timed session.in out.a "$PROGRAM" -- session.ref out.b "$DD" bs=64K status=none)
if [[ -n $SOFTWARE ]]; then
  software=$(timed session.in out.a "$SOFTWARE" -- session.in out.b "$PROGRAM")
fi
startup=$(taskset -c "$PIN" ./timer "$STARTUP_SAMPLES" "$STARTUP_BATCH" one.in out.a "$PROGRAM" -- \
  one.in out.b "$WORK/write_only")
rm -f out.a out.b

# Measured on the program itself: through "bash -c exec" the shell's own
# peak would be counted, since the peak survives exec.
max_rss() {  # IN OUT PROGRAM; prints KiB
  /usr/bin/time -v -o rss.time "$3" <"$1" >"$2"
  sed -n 's/.*Maximum resident set size (kbytes): //p' rss.time
}
rss_one=$(max_rss one.in rss.out "$PROGRAM")
rss_many=$(max_rss session.in rss.out "$PROGRAM")
rss_reference=$(max_rss one.in rss.out ./write_only)
# The long line is streamed through a pipe, never stored.
rss_spaces=$( { head -c "$SPACES" /dev/zero | tr '\0' ' '; printf '1 2 3 1\n'; } |
  /usr/bin/time -v "$PROGRAM" 2>&1 >/dev/null |
  sed -n 's/.*Maximum resident set size (kbytes): //p')
rm -f rss.out rss.time

# User-space instructions, start-up included, over COUNT_CYCLES cycles. The
# output goes to a file: /dev/null is a character device, on which the
# program writes each text at once. Only counting: valgrind's long double
# has 53 bits, so what the program prints under it is not looked at.
count() {  # NAME IN PROGRAM [ARGS...]; prints instructions
  local name=$1 in=$2
  shift 2
  valgrind --tool=callgrind --callgrind-out-file="cg.$name" "$@" \
    <"$in" >"cg.$name.out" 2>"cg.$name.log"
  sed -n 's/.*Collected : //p' "cg.$name.log"
}
ins_ours=$(count shisoku count.in "$PROGRAM")
ins_obvious=$(count obvious count.in ./obvious)
ins_mawk=$(count mawk count-awk.data "$MAWK" -f calc.awk)

field() { echo "$1" | cut -d' ' -f"$2"; }
per_cycle() { echo "$1 / $COUNT_CYCLES" | bc; }
ms() { printf '%.1f ms' "$(echo "$1 * 1000" | bc -l)"; }
row() {  # FIGURE OURS REFERENCE RATIO GOAL
  printf '| %s | %s | %s | %s | %s |\n' "$@"
}
ratio() { printf '%.3f' "$(field "$1" 3)"; }

echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $SAMPLES samples, timed on core $PIN"
echo "batch session: $CYCLES cycles, $(wc -c <session.in) bytes in," \
  "$(wc -c <session.ref) bytes out; counted session: $COUNT_CYCLES cycles"
echo
row figure shisoku yardstick ratio goal
row --- --- --- --- ---
row "instructions per cycle (callgrind)" "$(per_cycle "$ins_ours")" \
  "obvious C $(per_cycle "$ins_obvious"), mawk $(per_cycle "$ins_mawk")" \
  "" "<= 1,000"
row "batch time / the floor" "$(ms "$(field "$vs_floor" 1)")" \
  "$(ms "$(field "$vs_floor" 2)")" "$(ratio "$vs_floor")" "<= 1.5"
row "batch time / the floor in 256 KiB blocks (the program's own size)" \
  "$(ms "$(field "$vs_floor_256k" 1)")" "$(ms "$(field "$vs_floor_256k" 2)")" \
  "$(ratio "$vs_floor_256k")" ""
row "the program's own work (its output discarded in the process) / the floor" \
  "$(ms "$(field "$own_work" 1)")" "$(ms "$(field "$own_work" 2)")" \
  "$(ratio "$own_work")" ""
row "batch time / the obvious C program" "$(ms "$(field "$vs_obvious" 1)")" \
  "$(ms "$(field "$vs_obvious" 2)")" "$(ratio "$vs_obvious")" "<= 0.167"
row "batch time / mawk" "$(ms "$(field "$vs_mawk" 1)")" \
  "$(ms "$(field "$vs_mawk" 2)")" "$(ratio "$vs_mawk")" "<= 0.167"
row "batch time / dd bs=64K (for scale)" "$(ms "$(field "$vs_dd" 1)")" \
  "$(ms "$(field "$vs_dd" 2)")" "$(ratio "$vs_dd")" ""
if [[ -n $SOFTWARE ]]; then
  row "software arithmetic / x87, batch time" "$(ms "$(field "$software" 1)")" \
    "$(ms "$(field "$software" 2)")" "$(ratio "$software")" "<= 1.15"
else
  row "software arithmetic / x87, batch time" "(not measured)" "" "" "<= 1.15"
fi
row "start-up / write-only C, one cycle" \
  "$(printf '%.0f us' "$(echo "$(field "$startup" 1) * 1000000" | bc -l)")" \
  "$(printf '%.0f us' "$(echo "$(field "$startup" 2) * 1000000" | bc -l)")" \
  "$(ratio "$startup")" "<= 1.1"
row "peak RSS, one cycle" "$rss_one KiB" "write-only C $rss_reference KiB" "" "<= 1536 KiB"
row "peak RSS, $CYCLES cycles" "$rss_many KiB" "" "" "<= 1536 KiB"
row "peak RSS, $SPACES spaces before the menu number" "$rss_spaces KiB" "" "" "<= 1536 KiB"
echo
echo "callgrind, $COUNT_CYCLES cycles, top functions (instructions):"
echo
echo '```'
callgrind_annotate cg.shisoku 2>/dev/null |
  sed -n '/file:function/,$p' | sed -n "3,$((TOP + 2))p" |
  sed -e 's/ \[[^]]*\]$//' -e 's/???://' -e 's/(anonymous namespace):://g' |
  cut -c1-110
echo '```'
