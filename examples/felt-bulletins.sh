#!/bin/sh
# The nightly bulletins of the Velvet Felt door: runs feltrank in the game's
# directory and, when it fails, sends its report to the sysop and exits with
# feltrank's status, so that cron and systemd see the failure too.
# Usage: felt-bulletins.sh [DIRECTORY [CONFIG-FILE [RECIPIENT]]]
# (defaults: the working directory, felt.cfg, sysop)
dir=${1:-.}
config=${2:-felt.cfg}
recipient=${3:-sysop}
cd "$dir" || exit 1
# The report on standard output and the line on standard error that says
# which file and why; standard input is not a terminal, so nobody is asked
# to press a key.
report=$(feltrank "$config" </dev/null 2>&1)
status=$?
[ "$status" -eq 0 ] && exit 0
# The report's lines end in CR LF, which a mail reader shows as ^M.
message=$(printf 'feltrank %s failed with exit status %s in %s:\n%s\n' \
  "$config" "$status" "$(pwd)" "$report" | tr -d '\r')
if command -v mail >/dev/null 2>&1; then
  printf '%s\n' "$message" | mail -s "Velvet Felt bulletins failed" "$recipient"
else
  # cron mails what a job prints; systemd keeps it in the journal.
  printf '%s\n' "$message" >&2
fi
exit "$status"
