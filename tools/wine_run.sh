#!/usr/bin/env bash
# Runs one Windows program under Wine, as every Wine call of the tests does
# (the toolchain's emulator for test discovery and ctest, and the scripts'
# own calls). Wine's client sometimes loses its connection to the server at
# start-up ("wine client error:<thread>: recvmsg: Connection reset by
# peer"); such a run is made once more, and the retry is said on standard
# error and appended to $FELT_WINE_RETRY_LOG when that is set. Any other
# failure is the program's own and passes through as it is.
#
# Standard output and standard error are kept aside until the run is known
# to stand, so that a retried run leaves nothing of its first attempt, and a
# standard input redirected from a file is opened afresh for each attempt,
# so that the retry reads it from its start. On a terminal (a console test
# typing keys) standard output stays the terminal, and only standard error
# is looked at.
# Usage: tools/wine_run.sh PROGRAM.exe [ARGUMENT...]
set -u
export WINEDEBUG=${WINEDEBUG:--all}
lost='^wine client error:[0-9a-f]+: recvmsg: Connection reset by peer$'

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# /dev/stdin opened anew starts a file at its first byte; a pipe, a terminal
# or a closed standard input passes through as it is.
from_file=0
[ -f /dev/stdin ] && from_file=1
on_terminal=0
[ -t 1 ] && on_terminal=1

wine_once() {
  if [ "$on_terminal" -eq 1 ]; then
    wine "$@" 2>"$scratch/err"
  else
    wine "$@" >"$scratch/out" 2>"$scratch/err"
  fi
}
attempt() {
  if [ "$from_file" -eq 1 ]; then
    wine_once "$@" </dev/stdin
  else
    wine_once "$@"
  fi
}

status=0
attempt "$@" || status=$?
if [ "$status" -ne 0 ] && reason=$(grep -m 1 -E "$lost" "$scratch/err"); then
  note="wine_run: retrying $* after \"$reason\" (exit status $status)"
  echo "$note" >&2
  [ -n "${FELT_WINE_RETRY_LOG:-}" ] && echo "$note" >>"$FELT_WINE_RETRY_LOG"
  status=0
  attempt "$@" || status=$?
fi
[ "$on_terminal" -eq 1 ] || cat "$scratch/out"
cat "$scratch/err" >&2
exit "$status"
