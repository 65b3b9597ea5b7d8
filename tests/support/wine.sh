#!/bin/sh
# The one way the tests make and use a Wine prefix.
#
#   wine.sh ready PREFIX              make PREFIX if it is not made yet, and
#                                     make sure its server is up
#   wine.sh run PREFIX PROGRAM [ARGS] PROGRAM under wine64 in PREFIX (made
#                                     first if need be), WINEDEBUG=-all
#   wine.sh stop PREFIX               end PREFIX's server and remove PREFIX
#
# Making a prefix is done under a lock (PREFIX.lock), so that tests started
# at once never make one prefix twice: two first starts of Wine on one new
# prefix each pick a folder for their server and can end up with two
# servers writing one prefix. Wine's output while making it goes to
# PREFIX.log, never to a test's standard error. The prefix is checked
# before use: a prefix that is not whole (wineboot --init can end early
# under load and leave no kernel32.dll; it stamps the prefix as up to date
# before it copies the files, so no later start repairs it) fails here, with
# Wine's own output and the command that made it, not in every test later.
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
  WINEPREFIX=$prefix WINEDEBUG=-all "$@" </dev/null >>"$log" 2>&1 9>&-
  status=$?
  if [ $status -ne 0 ]; then
    cat "$log" >&2
    fail "making the Wine prefix $prefix: '$*' ended with status $status (its output above, kept in $log)"
  fi
}

make_prefix() {
  # What is there is a prefix whose making did not finish, or nothing.
  if [ -n "$(ls -A "$prefix" 2>/dev/null)" ] && [ ! -e "$prefix/dosdevices" ]; then
    fail "$prefix is not empty and holds no Wine prefix: not removed"
  fi
  rm -rf "$prefix"
  mkdir -p "$prefix" || fail "cannot create $prefix"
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
  touch "$prefix/.shisoku-made"
}

# Starts the persistent server and the services, unless the server is up.
start_server() {
  WINEPREFIX=$prefix "$WINESERVER" -k0 2>/dev/null && return 0
  step "$WINESERVER" -p
  step "$WINE" wineboot
}

ready() {
  prefix=$1
  case $prefix in
  /*) ;;
  *) prefix=$PWD/$prefix ;;
  esac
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
[ $# -ge 2 ] || fail "usage: wine.sh ready|stop PREFIX, or wine.sh run PREFIX PROGRAM [ARGS...]"
case $command in
ready)
  ready "$2"
  ;;
run)
  [ $# -ge 3 ] || fail "usage: wine.sh run PREFIX PROGRAM [ARGS...]"
  ready "$2"
  shift 2
  WINEPREFIX=$prefix WINEDEBUG=-all exec "$WINE" "$@"
  ;;
stop)
  WINEPREFIX=$2 "$WINESERVER" -k 2>/dev/null
  rm -rf "$2" "$2.lock" "$2.log"
  ;;
*)
  fail "unknown command '$command': ready, run or stop"
  ;;
esac
