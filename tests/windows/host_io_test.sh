#!/bin/sh
# The Windows host's standard streams under Wine, through real pipes, files
# and the null device.
#   host_io_test.sh CHECK_EXE EMULATOR [EMULATOR_ARGS...]
set -u
exe=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
check() {  # name, then a command whose status tells
  name=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    echo "FAILED: $name"
    failed=$((failed + 1))
  fi
}

# A fresh Wine prefix announces itself on standard error the first time.
"$@" "$exe" report </dev/null >/dev/null 2>&1

# Bytes pass untranslated both ways: CR LF, a lone LF, ^Z, NUL, bytes above
# 0x7F, and more than one read's and one write's worth.
printf 'a\r\nb\n\032c\000\377\r' >"$work/in"
i=0
while [ $i -lt 14 ]; do
  cat "$work/in" "$work/in" >"$work/more"
  mv "$work/more" "$work/in"
  i=$((i + 1))
done
cat "$work/in" | "$@" "$exe" copy | cat >"$work/out_pipe"
check "copy pipe to pipe" cmp -s "$work/in" "$work/out_pipe"
"$@" "$exe" copy <"$work/in" >"$work/out_file"
check "copy file to file" cmp -s "$work/in" "$work/out_file"
"$@" "$exe" copy </dev/null >"$work/out_empty"
check "copy from the null device" test ! -s "$work/out_empty"

# Pipes and files are held back; the null device counts as a character
# device.
("$@" "$exe" report </dev/null; echo $? >"$work/status") | cat >/dev/null
check "pipe is no character device" test "$(cat "$work/status")" = 10
"$@" "$exe" report </dev/null >"$work/o"
check "file is no character device" test $? -eq 10
"$@" "$exe" report </dev/null >/dev/null
check "null device is a character device" test $? -eq 11

"$@" "$exe" stderr </dev/null 2>"$work/err" >/dev/null
check "stderr untranslated, CR LF host" test $? -eq 0
printf 'one\nline\r\n' >"$work/err_want"
check "stderr bytes" cmp -s "$work/err_want" "$work/err"

"$@" "$exe" exit 37 </dev/null >"$work/o"
check "exit status 37" test $? -eq 37
check "written bytes stay written" test "$(cat "$work/o")" = partial

# A reader that goes away makes the next write fail rather than kill the
# process or hang, and the write says so: 20 + WriteOutcome::ReaderGone (1).
("$@" "$exe" flood </dev/null; echo $? >"$work/flood") | head -c 1 >/dev/null
check "writes to a closed pipe fail as a reader gone, the program goes on" \
  test "$(cat "$work/flood")" = 21
# Each way a write fails here, as the host reports it (20 + WriteOutcome):
# the full device is a full disk (NoSpace, 2); a closed standard output and
# a file open for reading only are not writable (NotWritable, 6).
"$@" "$exe" send 10 </dev/null >/dev/full
check "a write to /dev/full fails for want of space" test $? -eq 22
"$@" "$exe" send 10 </dev/null >&-
check "a write to a closed standard output fails as not writable" test $? -eq 26
: >"$work/read_only"
"$@" "$exe" send 10 </dev/null 1<"$work/read_only"
check "a write to a file open for reading fails as not writable" test $? -eq 26
"$@" "$exe" send 100000 </dev/null >"$work/o"
check "a write to a file succeeds" test $? -eq 0

# Non-blocking pipes (PIPE_NOWAIT), made by the check program itself for a
# child it starts: Wine's own pipes behave as Windows pipes do, an empty one
# failing a read with ERROR_NO_DATA and a full one taking nothing.
"$@" "$exe" nowait-input </dev/null
check "non-blocking input pipe: each piece, then the end" test $? -eq 0
"$@" "$exe" nowait-output </dev/null
check "non-blocking output pipe: every byte" test $? -eq 0

# Ctrl-C ignored as inherited state. Raising Ctrl-C needs a console, which
# Wine gives a program on a terminal: script(1) provides one.
if command -v script >/dev/null 2>&1; then
  quoted=""
  for word in "$@" "$exe"; do
    quoted="$quoted '$(printf '%s' "$word" | sed "s/'/'\\\\''/g")'"
  done
  script -qec "$quoted interrupt-ignored" /dev/null </dev/null >/dev/null 2>&1
  check "Ctrl-C inherited as ignored still ends with 1" test $? -eq 0
else
  echo "script(1) not found: inherited Ctrl-C case not run"
fi

echo "$passed passed, $failed failed"
test $failed -eq 0
