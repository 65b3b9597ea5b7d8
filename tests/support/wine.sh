#!/bin/sh
# The one way the tests make and use a Wine prefix.
#
#   wine.sh ready PREFIX              make PREFIX if it is not made yet, and
#                                     make sure its server is up
#   wine.sh run PREFIX PROGRAM [ARGS] PROGRAM under wine64 in PREFIX (made
#                                     first if need be), WINEDEBUG=-all
#   wine.sh stop PREFIX               end PREFIX's server and remove PREFIX
#   wine.sh PROGRAM [ARGS]            the same as run, in $WINEPREFIX (so that
#                                     the script can be a test's emulator)
#
# Wine runs with the address space's randomization off (setarch -R), both
# the tests' programs and the ones that make the prefix.
# Debian's wine64 has no preloader to reserve the low address space before
# anything else is mapped, and the kernel puts its heap (brk) anywhere in
# the gigabyte above its image at 0x7d000000: a few starts in ten thousand the
# heap lies on 0x7ffe0000, where Wine must map the shared user data, and
# the process ends with status 1 before the program runs ("wine: failed to
# map the shared user data: c0000018", hidden by WINEDEBUG=-all). Without
# randomization the heap starts right after the image, every time. While
# the prefix is made, such a start of the rundll32 that copies the DLLs
# leaves it without them, stamped as up to date.
#
# Making a prefix is done under a lock (PREFIX.lock), so that tests started
# at once never make one prefix twice: two first starts of Wine on one new
# prefix each pick a folder for their server and can end up with two
# servers writing one prefix. Wine's output while making it goes to
# PREFIX.log, never to a test's standard error. The prefix is checked
# before use: a prefix that is not whole (wineboot --init stamps it as up
# to date before its rundll32 copies the DLLs, and does not check that
# rundll32 did; no later start repairs it, and every one ends with status
# 53, "could not load kernel32.dll") fails here, with Wine's own output and
# the command that made it, not in every test later.
#
# The server is started persistent: by default it ends a few seconds after
# the last Wine process, and a program started just then finds it gone
# ("recvmsg: Connection reset by peer"). Its background services are started
# at once, with no output: started by a test's program, they would hold that
# test's output pipes open as long as the server lives.
set -u

WINE=${SHISOKU_WINE:-/usr/lib/wine/wine64}
# wineserver comes with wine64, in the same folder.
WINESERVER=$(dirname "$WINE")/wineserver

fail() {
  echo "wine.sh: $*" >&2
  exit 1
}

[ -x "$WINE" ] || fail "$WINE not found: install Debian's wine64"

# Runs a Windows program in the prefix made ready.
run_program() {
  WINEPREFIX=$prefix WINEDEBUG=-all exec setarch "$(uname -m)" -R "$WINE" "$@"
}

# A made prefix has these: the DLLs every program loads, the registry, and
# the stamp this script leaves once the checks have passed.
missing_parts() {
  for part in drive_c/windows/system32/ntdll.dll \
    drive_c/windows/system32/kernel32.dll \
    drive_c/windows/system32/kernelbase.dll \
    drive_c/windows/system32/msvcrt.dll \
    drive_c/windows/system32/wineboot.exe system.reg user.reg; do
    [ -s "$1/$part" ] || printf ' %s' "$part"
  done
}

# Runs a step of making the prefix with its output appended to the log;
# fails naming the command and showing Wine's output.
step() {
  echo "\$ WINEPREFIX=$prefix WINEDEBUG=-all $*" >>"$log"
  # Not descriptor 9: a server started here would hold the lock for life.
  WINEPREFIX=$prefix WINEDEBUG=-all setarch "$(uname -m)" -R "$@" \
    </dev/null >>"$log" 2>&1 9>&-
  status=$?
  if [ $status -ne 0 ]; then
    cat "$log" >&2
    fail "making the Wine prefix $prefix: '$*' ended with status $status (its output above, kept in $log)"
  fi
}

make_prefix() {
  # Only a prefix whose making here did not finish is made again; any
  # other folder with something in it is left alone.
  if [ -n "$(ls -A "$prefix" 2>/dev/null)" ] && [ ! -e "$prefix/.shisoku-making" ]; then
    fail "$prefix holds something this script did not make: not used, not removed (give a new folder)"
  fi
  rm -rf "$prefix"
  mkdir -p "$prefix" || fail "cannot create $prefix"
  touch "$prefix/.shisoku-making"
  : >"$log"
  step "$WINE" wineboot --init
  # wineboot's own processes may still be writing the prefix: wait for the
  # server to end with them.
  step "$WINESERVER" -w
  gaps=$(missing_parts "$prefix")
  if [ -n "$gaps" ]; then
    cat "$log" >&2
    fail "the Wine prefix $prefix is not whole after 'WINEPREFIX=$prefix $WINE wineboot --init' (status 0): missing$gaps (Wine's output above, kept in $log)"
  fi
  mv "$prefix/.shisoku-making" "$prefix/.shisoku-made"
}

# Starts the persistent server and the services, unless the server is up.
start_server() {
  WINEPREFIX=$prefix "$WINESERVER" -k0 2>/dev/null && return 0
  step "$WINESERVER" -p
  step "$WINE" wineboot
}

absolute() {
  case $1 in
  /*) echo "$1" ;;
  *) echo "$PWD/$1" ;;
  esac
}

ready() {
  prefix=$(absolute "$1")
  log=$prefix.log
  mkdir -p "$(dirname "$prefix")" || fail "cannot create $(dirname "$prefix")"
  # flock(1) holds the lock on descriptor 9 until this script ends.
  exec 9>>"$prefix.lock"
  flock 9 || fail "cannot lock $prefix.lock"
  [ -e "$prefix/.shisoku-made" ] || make_prefix
  start_server
  exec 9>&-
}

command=${1:-}
[ $# -ge 1 ] || fail "usage: wine.sh ready|stop PREFIX, wine.sh run PREFIX PROGRAM [ARGS...], or wine.sh PROGRAM [ARGS...] with WINEPREFIX set"
case $command in
ready | run | stop)
  [ $# -ge 2 ] || fail "usage: wine.sh ready|stop PREFIX, or wine.sh run PREFIX PROGRAM [ARGS...]"
  ;;
esac
case $command in
ready)
  ready "$2"
  ;;
run)
  [ $# -ge 3 ] || fail "usage: wine.sh run PREFIX PROGRAM [ARGS...]"
  ready "$2"
  shift 2
  run_program "$@"
  ;;
stop)
  prefix=$(absolute "$2")
  # Wine takes only an absolute WINEPREFIX: with any other, the server
  # would be left running for a prefix that is gone.
  if WINEPREFIX=$prefix "$WINESERVER" -k0 2>/dev/null; then
    WINEPREFIX=$prefix "$WINESERVER" -k ||
      fail "could not end the server of $prefix: not removed"
  fi
  rm -rf "$prefix" "$prefix.lock" "$prefix.log"
  ;;
*)
  [ -n "${WINEPREFIX:-}" ] || fail "WINEPREFIX is not set: say which prefix with 'wine.sh run PREFIX $*'"
  ready "$WINEPREFIX"
  run_program "$@"
  ;;
esac
