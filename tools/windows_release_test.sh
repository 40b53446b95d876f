#!/usr/bin/env bash
# The Windows release as a sysop unpacks it, for tools/windows_test.sh: the
# zip holds the programs, the Windows manual and the nightly job script, all
# text in CR LF; the manual speaks of Windows, its schtasks line and its
# repair of a player file are the ones reviewed here; the job script runs
# under Wine with a good and a failing configuration, with its standard
# input redirected and on a console.
# Usage: tools/windows_release_test.sh ZIP SCRATCH LINUX-DEMO
#   ZIP: the release; SCRATCH: an empty directory to work in; LINUX-DEMO:
#   the Linux programs' demo run (its BULL.ASC and BULL.ANS). WINEPREFIX
#   and WINEDEBUG as tools/windows_test.sh sets them.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
zip=$1 scratch=$2 linux_demo=$3
wine=$root/tools/wine_run.sh
failed=0
fail() {
  echo "FAIL: release: $1"
  failed=1
}

name=$(basename "$zip" .zip)
listing=$(unzip -Z1 "$zip" | LC_ALL=C sort | tr '\n' ' ')
expected_listing="$name/ "
for file in CHANGELOG.md LICENSE.txt felt-bulletins.cmd felt-manual.txt feltconf.exe \
  feltrank.exe feltwipe.exe; do
  expected_listing+="$name/$file "
done
[ "$listing" = "$expected_listing" ] || fail "$zip holds $listing"
unzip -q -d "$scratch" "$zip"
shipped=$scratch/$name
manual=$shipped/felt-manual.txt
job=$shipped/felt-bulletins.cmd

# Every line ends in CR LF (cmd misreads a script's labels without it).
for file in felt-manual.txt felt-bulletins.cmd LICENSE.txt CHANGELOG.md; do
  lines=$(wc -l <"$shipped/$file")
  [ "$lines" -gt 0 ] && [ "$(grep -c $'\r$' "$shipped/$file")" = "$lines" ] ||
    fail "$file has lines without CR LF"
done
# The manual's commands are Windows': no Linux path, no sed to run.
if grep -nE '/srv|/usr/|/dev/null|sed -i|FELT_DRIVE_[A-Z]=/' "$manual"; then
  fail "felt-manual.txt speaks of Linux"
fi
grep -q $'^  set FELT_DRIVE_C=D:\\\\GAMES\\\\OLDBBS\r$' "$manual" ||
  fail "felt-manual.txt shows no drive variable with a drive letter"

# The Task Scheduler's line, as text: Wine has no Task Scheduler that runs
# a task. Exactly this line: a daily task as the BBS's user (so that it runs
# whether or not anyone is logged on), running the shipped job from the
# manual's door directory through cmd, with <NUL inside the /tr quotes, so
# that the task's cmd reads the null device and the cmd where the sysop
# types the line does not take the redirection for itself.
schtasks='schtasks /create /tn "Velvet Felt bulletins" /sc daily /st 04:05 /ru BBS /rp * /tr "cmd /c C:\BBS\DOORS\FELT\felt-bulletins.cmd <NUL"'
[ "$(grep -c '^  schtasks /create ' "$manual")" = 1 ] && grep -qxF "  $schtasks"$'\r' "$manual" ||
  fail "felt-manual.txt's schtasks line is not: $schtasks"
grep -qxF $'  cd /d C:\\BBS\\DOORS\\FELT\r' "$manual" ||
  fail "felt-manual.txt's door directory is not the one its schtasks line runs the job in"

# The repair of a player file whose lines end in line feeds alone: exactly
# this line, which reads the file as bytes, puts 13 before each 10 and after
# an unterminated last line, and writes the bytes back.
repair='powershell -NoProfile -Command "$f = (Get-Item '"'PLAYERIN.DAT'"').FullName; $b = [IO.File]::ReadAllBytes($f); $o = New-Object IO.MemoryStream; foreach ($x in $b) { if ($x -eq 10) { $o.WriteByte(13) }; $o.WriteByte($x) }; if ($b.Length -gt 0 -and $b[-1] -ne 10) { $o.WriteByte(13) }; [IO.File]::WriteAllBytes($f, $o.ToArray())"'
grep -qxF "  $repair"$'\r' "$manual" || fail "felt-manual.txt's repair is not: $repair"
# Its rule gives the bytes of sed 's/$/\r/' on a player file with bytes 128
# to 255 and a tab, and at the edges: empty, ending in a line feed or not,
# holding carriage returns already.
repair_dir=$scratch/repair
mkdir -p "$repair_dir"
python3 - "$repair_dir" <<'EOF' || fail "the repair's rule differs from sed 's/\$/\\r/'"
import os, subprocess, sys
directory = sys.argv[1]
player_file = (b' 1\n12-12-2026\n 2\n"","The House","12-12-2026",1000\n'
               b'"","Caf\x82 \tOle","12-12-2026",7\n' + bytes(range(128, 256)) + b'\n')
with open(os.path.join(directory, "PLAYERIN.DAT"), "wb") as f:
    f.write(player_file)
failed = False
for sample in [player_file, b"", b"\n", b"a", b"a\nb", b"a\r\nb\n", b"\r", b"\t\xff\n\n"]:
    sed = subprocess.run(["sed", "s/$/\\r/"], input=sample, capture_output=True, check=True).stdout
    rule = sample.replace(b"\n", b"\r\n") + (b"\r" if sample and not sample.endswith(b"\n") else b"")
    if rule != sed:
        print(f"     {sample!r}: sed gives {sed!r}, the repair {rule!r}")
        failed = True
sys.exit(1 if failed else 0)
EOF
# Under Wine the line runs where Wine runs it: its powershell.exe is a stub
# that runs nothing and ends with 0, so the file stays as it was there; a
# Wine that runs it must give sed's bytes.
sed 's/$/\r/' "$repair_dir/PLAYERIN.DAT" >"$repair_dir/expected"
cp "$repair_dir/PLAYERIN.DAT" "$repair_dir/original"
printf '@%s\r\n' "$repair" >"$repair_dir/repair.cmd"
(cd "$repair_dir" && "$wine" cmd /c repair.cmd </dev/null >/dev/null 2>&1) || true
if cmp -s "$repair_dir/PLAYERIN.DAT" "$repair_dir/expected"; then
  echo "     the repair ran under Wine and gave the bytes of sed 's/\$/\\r/'"
elif cmp -s "$repair_dir/PLAYERIN.DAT" "$repair_dir/original" &&
  (cd "$repair_dir" && "$wine" powershell -NoProfile -Command "exit 3" </dev/null >/dev/null 2>&1); then
  echo "     the repair did not run: Wine's powershell.exe is a stub (it ends 'exit 3' with 0)"
else
  fail "the repair under Wine gave other bytes than sed 's/\$/\\r/'"
fi

# The nightly job: in a door directory with the shipped script, feltrank
# beside it, the demo configuration, and the player file when `good`.
door() {
  local directory=$1 good=$2
  mkdir -p "$directory"
  cp "$job" "$shipped/feltrank.exe" examples/demo/FELT.CFG "$directory/"
  [ "$good" = good ] && cp examples/demo/PLAYERIN.DAT "$directory/"
  return 0
}
# check_job DIRECTORY GOOD STATUS: what a run left there.
check_job() {
  local directory=$1 good=$2 status=$3 what
  what=$(basename "$directory")
  if [ "$good" = good ]; then
    [ "$status" = 0 ] || fail "$what: exit status $status"
    for bulletin in BULL.ASC BULL.ANS; do
      cmp -s "$directory/$bulletin" "$linux_demo/$bulletin" ||
        fail "$what: $bulletin is not the Linux bulletin"
    done
    [ ! -e "$directory/felt-bulletins.log" ] || fail "$what: a log after a good run"
  else
    [ "$status" != 0 ] && [ "$status" != 124 ] && [ "$status" != None ] ||
      fail "$what: exit status $status (124 or None: still running after 60 seconds)"
    local log=$directory/felt-bulletins.log
    grep -q "felt-bulletins: feltrank felt.cfg failed with exit status 1 in " "$log" &&
      grep -q $'^File not found in module FELTRANK at address [0-9A-F:]*\r$' "$log" &&
      grep -q '^feltrank: File not found: PLAYERIN.DAT ' "$log" ||
      fail "$what: the log holds no report and diagnostic: $(cat "$log" 2>/dev/null)"
  fi
  [ ! -e "$directory/felt-bulletins.log.run" ] || fail "$what: the run's output was left behind"
}
for good in good failing; do
  directory=$scratch/job-$good-redirected
  door "$directory" "$good"
  status=0
  (cd "$directory" && timeout 60 "$wine" cmd /c felt-bulletins.cmd </dev/null >/dev/null 2>&1) ||
    status=$?
  check_job "$directory" "$good" "$status"
  directory=$scratch/job-$good-console
  door "$directory" "$good"
  status=$(FELT_WINE="$wine" python3 tools/wine_console_test.py --job "$directory")
  check_job "$directory" "$good" "$status"
done

[ "$failed" -eq 0 ]
