#!/usr/bin/env bash
# Whole-process figures for the built program, each beside a reference:
# throughput against cat and mawk, start-up against a program that only
# writes, peak resident memory. Run by hand; not part of CI.
#
#   bench/run.sh              (SAMPLES=11 CYCLES=100000 BUILD=build-bench)
#
# Scratch files go to $WORK (default /tmp/shisoku-bench).
set -euo pipefail

HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/.." && pwd)
BUILD=${BUILD:-$ROOT/build-bench}
WORK=${WORK:-/tmp/shisoku-bench}
SAMPLES=${SAMPLES:-11}
CYCLES=${CYCLES:-100000}
STARTUP_SAMPLES=${STARTUP_SAMPLES:-21}  # start-up is noisier: more samples
STARTUP_BATCH=${STARTUP_BATCH:-200}
SPACES=${SPACES:-200000000}

PROGRAM=$BUILD/shisoku
if [[ ! -x $PROGRAM ]]; then
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD" -j"$(nproc)" --target shisoku >/dev/null
fi
if [[ ! -x /usr/bin/time ]]; then
  echo "run.sh: /usr/bin/time is missing (apt-get install -y time)" >&2
  exit 1
fi
CAT=$(command -v cat)
DD=$(command -v dd)
MAWK=$(command -v mawk) || {
  echo "run.sh: mawk is missing (apt-get install -y mawk)" >&2
  exit 1
}

mkdir -p "$WORK"
cd "$WORK"

# Inputs and the references' inputs.
python3 "$HERE/make_session.py" session "$CYCLES" >session.in
python3 "$HERE/make_session.py" session 1 >one.in
python3 "$HERE/make_session.py" awk-data "$CYCLES" >awk.data
python3 "$HERE/make_session.py" awk-script >calc.awk
"$PROGRAM" <session.in >session.ref
"$PROGRAM" <one.in >one.ref

# The write-only program carries the one-cycle output in its image.
python3 - one.ref >write_only_bytes.h <<'EOF'
import sys
data = open(sys.argv[1], "rb").read()
print("static const unsigned char kBytes[] = {")
for i in range(0, len(data), 16):
    print("  " + ", ".join(str(b) for b in data[i:i + 16]) + ",")
print("};")
print(f"static const unsigned long kByteCount = {len(data)};")
EOF
gcc -O2 -static -I. -o write_only "$HERE/write_only.c"
gcc -O2 -o timer "$HERE/timer.c"
./write_only | cmp -s - one.ref || {
  echo "run.sh: write_only does not write the one-cycle output" >&2
  exit 1
}

# timer prints: median_a median_b ratio rss_a rss_b
throughput_cat=$(./timer "$SAMPLES" 1 session.in out.a "$PROGRAM" -- \
  session.ref out.b "$CAT")
# cat copies file to file inside the kernel (copy_file_range); dd with
# 16 KiB blocks copies through user space in the program's own write size,
# which shows what the writes alone cost.
throughput_dd=$(./timer "$SAMPLES" 1 session.in out.a "$PROGRAM" -- \
  session.ref out.b "$DD" bs=64K status=none)
throughput_mawk=$(./timer "$SAMPLES" 1 session.in out.a "$PROGRAM" -- \
  awk.data out.b "$MAWK" -f calc.awk)
startup=$(./timer "$STARTUP_SAMPLES" "$STARTUP_BATCH" one.in out.a "$PROGRAM" -- \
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
spaces_start=$(date +%s.%N)
rss_spaces=$( { head -c "$SPACES" /dev/zero | tr '\0' ' '; printf '1 2 3 1\n'; } |
  /usr/bin/time -v "$PROGRAM" 2>&1 >/dev/null |
  sed -n 's/.*Maximum resident set size (kbytes): //p')
spaces_end=$(date +%s.%N)
rm -f rss.out rss.time

field() { echo "$1" | cut -d' ' -f"$2"; }
mawk_ratio=$(echo "$throughput_mawk" | awk '{ printf "%.2f", $2 / $1 }')

echo "date: $(date -u '+%Y-%m-%d %H:%M UTC')  cores: $(nproc)  samples: $SAMPLES  cycles: $CYCLES"
echo "session: $(wc -c <session.in) bytes in, $(wc -c <session.ref) bytes out"
echo
printf '%-34s %12s %12s %9s %s\n' figure shisoku reference ratio target
printf '%-34s %11.4fs %11.4fs %8.2fx %s\n' "throughput vs cat (file copy)" \
  "$(field "$throughput_cat" 1)" "$(field "$throughput_cat" 2)" \
  "$(field "$throughput_cat" 3)" "<= 1.5x of cat"
printf '%-34s %11.4fs %11.4fs %8.2fx %s\n' "throughput vs dd bs=64K (copy)" \
  "$(field "$throughput_dd" 1)" "$(field "$throughput_dd" 2)" \
  "$(field "$throughput_dd" 3)" "(for scale)"
printf '%-34s %11.4fs %11.4fs %8.2fx %s\n' "throughput vs mawk (mawk/shisoku)" \
  "$(field "$throughput_mawk" 1)" "$(field "$throughput_mawk" 2)" \
  "$mawk_ratio" ">= 4x faster"
printf '%-34s %10.1fus %10.1fus %8.2fx %s\n' "start-up vs write-only C" \
  "$(echo "$(field "$startup" 1) * 1000000" | bc -l)" \
  "$(echo "$(field "$startup" 2) * 1000000" | bc -l)" \
  "$(field "$startup" 3)" "<= 1.1x"
echo
printf '%-34s %10s KiB %s\n' "peak RSS, one cycle" "$rss_one" "(<= 1536)"
printf '%-34s %10s KiB %s\n' "peak RSS, $CYCLES cycles" "$rss_many" "(<= 1536)"
printf '%-34s %10s KiB %s\n' "peak RSS, $SPACES spaces first" "$rss_spaces" \
  "(<= 1536; took $(echo "$spaces_end - $spaces_start" | bc -l | cut -c1-5)s)"
printf '%-34s %10s KiB %s\n' "peak RSS, write-only C (floor)" "$rss_reference" ""
