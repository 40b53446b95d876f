#!/usr/bin/env bash
# Runs every command example of the README, the manual pages and examples/
# and checks that it does what its text says. Each example is restated here
# and first looked up, word for word, in the document that shows it, so a
# changed example fails until this script is changed with it.
# Every scheduled command of these documents and of the packaged job takes
# its standard input from the null device.
# Not run here: tools/demo.sh, tools/test.sh and the sanitizer run (CI runs
# them as they are), the package commands and the installed job
# (tools/package_test.sh), and the long fuzzing and benchmark commands for
# developers.
# Usage: tools/doc_examples_test.sh [build-directory-with-the-programs]
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$(cd "${1:-build}" && pwd)
for program in feltrank feltconf feltwipe; do
  [ -x "$build/$program" ] || { echo "no $program in $build: build it first" >&2; exit 1; }
done
export PATH="$build:$PATH"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

pass() { echo "ok   $1"; }
fail() { echo "FAIL $1"; failures=$((failures + 1)); }
check() {  # check NAME COMMAND...: passes when the command succeeds
  local name=$1
  shift
  if "$@"; then pass "$name"; else fail "$name"; fi
}
# shows FILE TEXT: the document still holds the example word for word.
shows() {
  grep -qF -- "$2" "$1" || { echo "     $1 no longer shows: $2"; return 1; }
}
# A fresh directory holding the demo's configuration and players.
demo_dir() {
  local dir
  dir=$(mktemp -d "$scratch/demo.XXXX")
  cp examples/demo/FELT.CFG examples/demo/PLAYERIN.DAT "$dir"
  echo "$dir"
}
crlf() { printf '%s\r\n' "$@"; }

# --- README: install with CMake (Make or Ninja, whichever CMake picks).
install_example() {
  shows README.md 'cmake -S . -B build && cmake --build build' &&
    shows README.md 'cmake --install build --prefix /usr/local' || return 1
  (cd "$scratch" && cmake -S "$root" -B build >/dev/null &&
     CMAKE_BUILD_PARALLEL_LEVEL=${FELT_JOBS:-$(nproc)} cmake --build build >/dev/null &&
     cmake --install build --prefix "$scratch/prefix" >/dev/null) || return 1
  local program
  for program in feltrank feltconf feltwipe; do
    [ -x "$scratch/prefix/bin/$program" ] && [ -f "$scratch/prefix/share/man/man1/$program.1" ] ||
      return 1
  done
}
check "README: cmake build and install into a prefix" install_example

# --- README: the Debian package. tools/package_test.sh builds, installs and
# removes it; here only the file name that the README shows.
package_name() {
  local version
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
  shows README.md "(cd build-package && cpack -G DEB) && dpkg -i build-package/velvet-felt_${version}_*.deb"
}
check "README: the package's file name carries the version" package_name

# --- README quick start: feltwipe, feltconf with every default, feltrank.
quick_start() {
  shows README.md 'feltwipe                 # fresh PLAYERIN.DAT and HISCORE.DAT' &&
    shows README.md 'feltrank felt.cfg        # writes BULL.ASC and BULL.ANS' || return 1
  local dir
  dir=$(mktemp -d "$scratch/quick.XXXX")
  shows README.md 'feltrank --check felt.cfg   # what the run would read and write; changes nothing' ||
    return 1
  (cd "$dir" && feltwipe && printf '\r\r\r\r\r\r\r\r' | feltconf >/dev/null) || return 1
  # The check lists both bulletins as new and makes neither.
  (cd "$dir" && feltrank --check felt.cfg) | grep -q '^Colour bulletin: BULL.ANS, new ' || return 1
  [ "$(ls "$dir" | tr '\n' ' ')" = "FELT.CFG HISCORE.DAT PLAYERIN.DAT " ] || return 1
  (cd "$dir" && feltrank felt.cfg) || return 1
  [ "$(ls "$dir" | tr '\n' ' ')" = "BULL.ANS BULL.ASC FELT.CFG HISCORE.DAT PLAYERIN.DAT " ]
}
check "README: quick start writes the data files, FELT.CFG and both bulletins; the check writes nothing" quick_start

# --- README and feltconf(1): the scripted dialogue, eight answers.
scripted_feltconf() {
  shows README.md "printf 'felt.cfg\r\rThe Felt BBS\rSam\rSysop\r\r\r2\r' | feltconf" &&
    shows man/feltconf.1 "printf \\(aqfelt.cfg\\er\\erThe Felt BBS\\erSam\\erSysop\\er\\er\\er2\\er\\(aq | feltconf" ||
    return 1
  local dir
  dir=$(mktemp -d "$scratch/conf.XXXX")
  (cd "$dir" && printf 'felt.cfg\r\rThe Felt BBS\rSam\rSysop\r\r\r2\r' | feltconf >/dev/null) ||
    return 1
  cmp -s "$dir/FELT.CFG" <(crlf "" "The Felt BBS" Sam Sysop bull.ans bull.asc 2)
}
check "README, feltconf(1): the scripted answers land on their lines" scripted_feltconf

every_default() {
  shows man/feltconf.1 "printf \\(aq\\er\\er\\er\\er\\er\\er\\er\\er\\(aq | feltconf" || return 1
  local dir
  dir=$(mktemp -d "$scratch/conf.XXXX")
  (cd "$dir" && printf '\r\r\r\r\r\r\r\r' | feltconf >/dev/null) || return 1
  cmp -s "$dir/FELT.CFG" <(crlf "" "" "" "" bull.ans bull.asc "")
}
check "feltconf(1): every default" every_default

# --- README, feltrank(1): previewing the colour bulletin.
preview() {
  shows README.md 'iconv -f CP437 -t UTF-8 BULL.ANS' &&
    shows man/feltrank.1 'iconv \-f CP437 \-t UTF\-8 BULL.ANS' || return 1
  local dir
  dir=$(demo_dir)
  (cd "$dir" && feltrank felt.cfg && iconv -f CP437 -t UTF-8 BULL.ANS) | grep -q '╔═'
}
check "README, feltrank(1): iconv shows the colour bulletin's box" preview

# --- README, feltrank(1): the failure report and the line on standard error.
failure_report() {
  shows README.md 'File not found in module FELTRANK at address 1F2A:' &&
    shows man/feltrank.1 'File not found in module FELTRANK at address 1F2A:' &&
    shows README.md 'feltrank: File not found: PLAYERIN.DAT' || return 1
  local dir
  dir=$(mktemp -d "$scratch/fail.XXXX")
  cp examples/demo/FELT.CFG "$dir"
  (cd "$dir" && feltrank felt.cfg >out 2>err)
  [ $? -eq 1 ] || return 1
  grep -qxE $'\r?File not found in module FELTRANK at address 1F2A:[0-9A-F]{4}\r' "$dir/out" &&
    grep -q '^feltrank: File not found' "$dir/err"
}
check "README, feltrank(1): a missing PLAYERIN.DAT, its report and its diagnostic" failure_report

# --- README, feltrank(1): the check's listing, line for line but for the
# door's directory, and the directory as it was.
two_players() {
  crlf " 1 " 12-12-2026 " 2 " '"","The House","12-12-2026",1000' '"","Sam","12-12-2026",250'
}
check_listing() {
  local listing line dir before
  listing='Configuration: FELT.CFG, read from /srv/bbs/felt/FELT.CFG
Player file: PLAYERIN.DAT, 2 players, read from /srv/bbs/felt/PLAYERIN.DAT
Plain-text bulletin: BULL.ASC, replaces /srv/bbs/felt/BULL.ASC
Colour bulletin: BULL.ANS, new /srv/bbs/felt/BULL.ANS
1. The House  1000
2. Sam  250'
  shows README.md '$ feltrank --check felt.cfg' &&
    shows man/feltrank.1 'cd /srv/bbs/doors/felt && feltrank \-\-check felt.cfg' || return 1
  while IFS= read -r line; do
    shows README.md "$line" && shows man/feltrank.1 "${line//-/\\-}" || return 1
  done <<<"$listing"
  dir=$(mktemp -d "$scratch/check.XXXX")
  crlf "" "The Felt BBS" Sam Sysop bull.ans bull.asc 2 >"$dir/FELT.CFG"
  two_players >"$dir/PLAYERIN.DAT"
  crlf "yesterday's bulletin" >"$dir/BULL.ASC"
  before=$(cd "$dir" && ls -l --time-style=full-iso && md5sum *)
  [ "$(cd "$dir" && feltrank --check felt.cfg | sed "s|$dir|/srv/bbs/felt|g")" = "$listing" ] &&
    [ "$(cd "$dir" && ls -l --time-style=full-iso && md5sum *)" = "$before" ]
}
check "README, feltrank(1): feltrank --check lists as shown and changes nothing" check_listing

# --- README, feltrank(1), feltconf(1): the diagnostics that say where, each
# from the failure it describes.
where_diagnostics() {
  local overflow config memory answers dir i
  overflow='feltrank: Overflow: PLAYERIN.DAT record 17, line 20: score "1E39" (/srv/bbs/felt/PLAYERIN.DAT)'
  config="feltrank: Input past end of file: FELT.CFG line 5: the file ends before the fifth field, the colour bulletin's path (/srv/bbs/felt/FELT.CFG)"
  memory='feltrank: Out of memory: PLAYERIN.DAT line 3: the header counts 6000 players; at most 5119 fit (/srv/bbs/felt/PLAYERIN.DAT)'
  answers='feltconf: Input past end of file: standard input ended inside answer 1; answers end with a carriage return, not a line feed'
  for line in "$overflow" "$config" "$memory"; do
    shows README.md "$line" && shows man/feltrank.1 "$line" || return 1
  done
  shows README.md "$answers" && shows man/feltconf.1 "$answers" || return 1
  dir=$(mktemp -d "$scratch/where.XXXX")
  crlf "" "The Felt BBS" Sam Sysop bull.ans bull.asc 2 >"$dir/FELT.CFG"
  { crlf " 1 " 12-12-2026 " 20 "
    for i in $(seq 1 20); do
      if [ "$i" -eq 17 ]; then crlf '"","Whale","12-12-2026",1E39'; else crlf "\"\",\"P$i\",\"12-12-2026\",$i"; fi
    done; } >"$dir/PLAYERIN.DAT"
  [ "$(cd "$dir" && feltrank felt.cfg 2>&1 >/dev/null | sed "s|$dir|/srv/bbs/felt|g")" = "$overflow" ] ||
    return 1
  crlf " 1 " 12-12-2026 " 6000 " >"$dir/PLAYERIN.DAT"
  [ "$(cd "$dir" && feltrank felt.cfg 2>&1 >/dev/null | sed "s|$dir|/srv/bbs/felt|g")" = "$memory" ] ||
    return 1
  crlf "" "The Felt BBS" Sam Sysop >"$dir/FELT.CFG"
  [ "$(cd "$dir" && feltrank felt.cfg 2>&1 >/dev/null | sed "s|$dir|/srv/bbs/felt|g")" = "$config" ] ||
    return 1
  [ "$(cd "$dir" && printf 'felt.cfg\n\nThe Felt BBS\n' | feltconf 2>&1 >/dev/null)" = "$answers" ] &&
    [ ! -e "$dir/BULL.ASC" ]
}
check "README, feltrank(1), feltconf(1): the diagnostics that name the record, the line and the answer" where_diagnostics

# --- README, feltrank(1): a mistaken option never runs.
mistaken_option() {
  shows README.md '`feltrank felt.cfg --dry-run`, `feltrank -h`' &&
    shows man/feltrank.1 'feltrank felt.cfg \-\-dry\-run' || return 1
  local dir status
  dir=$(demo_dir)
  (cd "$dir" && feltrank felt.cfg --dry-run 2>"$dir/err" >/dev/null)
  status=$?
  [ "$status" -eq 2 ] && grep -q '^feltrank: mistaken option "--dry-run"; nothing was changed$' "$dir/err" &&
    grep -q '^Usage: feltrank \[--check\] CONFIG-FILE$' "$dir/err" && [ ! -e "$dir/BULL.ASC" ]
}
check "README, feltrank(1): a mistaken option exits 2 with the usage and writes nothing" mistaken_option

# --- feltrank(1): the box's size: 65 columns with 13 blanks of indent, 10 + M lines.
box_size() {
  shows man/feltrank.1 'Every line of the box is 65 columns on the screen: 13 blanks of indent' &&
    shows man/feltrank.1 'players shown (at most ten) the file holds 10 +' || return 1
  local dir shown players
  for shown in 10 3 0; do
    dir=$(demo_dir)
    # The first `shown` players of the demo: the count on the third line.
    players=$(awk -v n="$shown" 'NR == 3 {printf " %d \r\n", n; next} NR <= 3 + n || NR < 3' \
      RS='\r\n' ORS='\r\n' "$dir/PLAYERIN.DAT")
    printf '%s' "$players" >"$dir/PLAYERIN.DAT"
    (cd "$dir" && feltrank felt.cfg) || return 1
    [ "$(LC_ALL=C awk 'END {print NR}' RS='\r\n' "$dir/BULL.ANS")" -eq $((10 + shown)) ] || return 1
    # Every box line, without its colour sequences, is 65 bytes, 13 of them blanks first.
    LC_ALL=C sed -e 's/\x1b\[[0-9;]*m//g' -e 's/\r$//' "$dir/BULL.ANS" |
      LC_ALL=C awk 'NF && (length($0) != 65 || substr($0, 1, 13) != "             " ||
                           substr($0, 14, 1) == " ") {bad = 1} END {exit bad}' || return 1
  done
}
check "feltrank(1): the colour bulletin's box is 65 columns and 10 + M lines" box_size

# --- feltrank(1): the eight-and-three examples.
name_rules() {
  shows man/feltrank.1 'velvetfelt' && shows README.md 'becomes `VELVETFE.LT`, while `velvetfelt.cfg` is a bad name' ||
    return 1
  local name expected dir
  while read -r name expected; do
    dir=$(demo_dir)
    crlf "" "" "" "" "$name" bull.asc 2 >"$dir/FELT.CFG"
    if [ "$expected" = bad ]; then
      { (cd "$dir" && feltrank felt.cfg 2>/dev/null) || true; } | grep -q "Bad file name in module" ||
        return 1
    else
      (cd "$dir" && feltrank felt.cfg) && [ -f "$dir/$expected" ] || return 1
    fi
  done <<'EOF'
velvetfelt VELVETFE.LT
velvetfelt.cfg bad
felt.config FELT.CON
EOF
}
check "README, feltrank(1): velvetfelt is VELVETFE.LT, velvetfelt.cfg is bad, felt.config is FELT.CON" name_rules

# --- feltrank(1): keep the report of a failing run in a log, without CRs.
report_log() {
  shows man/feltrank.1 'if ! report=$(feltrank felt.cfg </dev/null 2>&1); then' || return 1
  local dir
  dir=$(mktemp -d "$scratch/log.XXXX")
  (cd "$dir" && if ! report=$(feltrank felt.cfg </dev/null 2>&1); then
     printf '%s\n' "$report" | tr -d '\r' >>felt-failures.log
   fi)
  grep -q "File not found in module FELTRANK" "$dir/felt-failures.log" &&
    grep -q "^feltrank: File not found" "$dir/felt-failures.log" &&
    ! grep -q $'\r' "$dir/felt-failures.log"
}
check "feltrank(1): a failing run's report and diagnostic go to the log" report_log

# --- README, feltrank(1): the LF-only player file and its conversion.
line_feeds() {
  shows README.md "sed -i 's/\$/\\r/' PLAYERIN.DAT" &&
    shows man/feltrank.1 'sed \-i \(aqs/$/\(rsr/\(aq PLAYERIN.DAT' || return 1
  local dir
  dir=$(demo_dir)
  (cd "$dir" && feltrank felt.cfg) && cp "$dir/BULL.ANS" "$dir/good.ans" || return 1
  tr -d '\r' <examples/demo/PLAYERIN.DAT >"$dir/PLAYERIN.DAT"
  { (cd "$dir" && feltrank felt.cfg 2>/dev/null) || true; } | grep -q "Bad record number" ||
    return 1
  (cd "$dir" && sed -i 's/$/\r/' PLAYERIN.DAT && feltrank felt.cfg) &&
    cmp -s "$dir/BULL.ANS" "$dir/good.ans"
}
check "README, feltrank(1): a player file with LF line ends fails, and the sed line mends it" line_feeds

# --- README, feltrank(1): the drive map.
drive_map() {
  shows README.md 'FELT_DRIVE_C=/srv/dosemu/c feltrank felt.cfg' &&
    shows man/feltrank.1 'FELT_DRIVE_C=/srv/dosemu/c feltrank felt.cfg' || return 1
  local c=$scratch/dosemu/c
  mkdir -p "$c/BBS/BULLETIN" "$c/BBS/DOORS/FELT"
  cp examples/demo/PLAYERIN.DAT "$c/BBS/DOORS/FELT"
  crlf "C:\\BBS\\DOOR.SYS" BBS Sam Sysop 'C:\BBS\BULLETIN\BULL.ANS' 'C:\BBS\BULLETIN\BULL.ASC' 2 \
    >"$c/BBS/DOORS/FELT/FELT.CFG"
  (cd "$c/BBS/DOORS/FELT" && FELT_DRIVE_C=$c feltrank felt.cfg) || return 1
  [ -f "$c/BBS/BULLETIN/BULL.ANS" ] && [ -f "$c/BBS/BULLETIN/BULL.ASC" ]
}
check "README, feltrank(1): FELT_DRIVE_C puts C:\\BBS\\BULLETIN under the drive's directory" drive_map

# --- feltrank(1): run in the game's directory.
in_game_directory() {
  shows man/feltrank.1 'cd /srv/bbs/doors/felt && feltrank felt.cfg' || return 1
  local dir
  dir=$(demo_dir)
  (cd "$dir" && feltrank felt.cfg) && [ -f "$dir/BULL.ASC" ] && [ -f "$dir/BULL.ANS" ]
}
check "feltrank(1): cd to the game's directory and feltrank felt.cfg" in_game_directory

# --- feltconf(1): a first answer in a missing directory.
feltconf_failure() {
  shows man/feltconf.1 'Path not found in module FELTCONF at address 2C14:' || return 1
  local dir
  dir=$(mktemp -d "$scratch/conf.XXXX")
  { (cd "$dir" && printf 'nodir/x.cfg\r\r\r\r\r\r\r\r' | feltconf 2>/dev/null) || true; } |
    grep -qE $'^Path not found in module FELTCONF at address 2C14:[0-9A-F]{4}\r$'
}
check "feltconf(1): the report for a missing directory" feltconf_failure

# --- feltwipe(1): a new season, keeping the old files; the files it writes.
new_season() {
  shows man/feltwipe.1 'cp PLAYERIN.DAT PLAYERIN.OLD && cp HISCORE.DAT HISCORE.OLD' || return 1
  local dir today
  dir=$(demo_dir)
  printf '"","Ann",900\r\n' >"$dir/HISCORE.DAT"
  (cd "$dir" && cp PLAYERIN.DAT PLAYERIN.OLD && cp HISCORE.DAT HISCORE.OLD && feltwipe) || return 1
  cmp -s "$dir/PLAYERIN.OLD" examples/demo/PLAYERIN.DAT || return 1
  today=$(date +%m-%d-%Y)
  # The manual page's picture of the files, with today's date.
  shows man/feltwipe.1 '"","The House","12-12-2026",1000' && shows man/feltwipe.1 '"","Nobody",0' ||
    return 1
  cmp -s "$dir/PLAYERIN.DAT" <(crlf " 1 " "$today" " 1 " "\"\",\"The House\",\"$today\",1000") &&
    cmp -s "$dir/HISCORE.DAT" <(crlf '"","Nobody",0') &&
    [ "$(cd "$dir" && tr -d '\r' <PLAYERIN.DAT | sed -n 4p)" = "\"\",\"The House\",\"$today\",1000" ]
}
check "feltwipe(1): a new season keeps the copies; the new files are as shown" new_season

feltwipe_disk_full() {
  shows man/feltwipe.1 'Disk full in module FELTWIPE at address 3A06:' || return 1
  local dir
  dir=$(mktemp -d "$scratch/full.XXXX")
  { (cd "$dir" && ulimit -f 0 && feltwipe 2>/dev/null) || true; } |
    grep -qE $'^Disk full in module FELTWIPE at address 3A06:[0-9A-F]{4}\r$'
}
check "feltwipe(1): the report when the disk is full" feltwipe_disk_full

feltwipe_arguments() {
  shows man/feltwipe.1 'status 2, so that a stray argument never replaces a season' || return 1
  local dir status
  dir=$(demo_dir)
  (cd "$dir" && feltwipe --force 2>/dev/null)
  status=$?
  [ "$status" -eq 2 ] || return 1
  # An unset variable's empty argument counts as an argument.
  shows man/feltwipe.1 '.B feltwipe \(dq$DIR\(dq' || return 1
  (cd "$dir" && unset DIR && feltwipe "${DIR-}" 2>/dev/null)
  status=$?
  [ "$status" -eq 2 ] && cmp -s "$dir/PLAYERIN.DAT" examples/demo/PLAYERIN.DAT &&
    [ ! -e "$dir/HISCORE.DAT" ] &&
    (cd "$dir" && feltwipe --version | grep -q '^feltwipe (Velvet Felt) [0-9]')
}
check "feltwipe(1): another argument exits 2 and touches nothing; --version answers" feltwipe_arguments

# --- packaging/: the nightly job, from this checkout with settings of its
# own, as cron and systemd run it: with none of this shell's variables and
# standard input from the null device. Its commands come from a directory
# that holds only the tools it needs, so that an installed feltrank is never
# found instead of the built one.
mkdir "$scratch/tools"
ln -s "$(command -v tr)" "$(command -v sed)" "$(command -v date)" "$scratch/tools/"
job_settings() {  # job_settings DOOR [LOG]: the shipped settings, for a door
  sed -e "s|^FELT_DOOR_DIRECTORY=.*|FELT_DOOR_DIRECTORY=$1|" \
    -e "s|^FELT_FAILURE_LOG=.*|FELT_FAILURE_LOG=${2-}|" packaging/velvet-felt.default \
    >"$scratch/job.settings"
}
run_job() {  # run_job PATH [SETTINGS]: the status in $status; job.out, job.err
  status=0
  env -i PATH="$1" packaging/felt-bulletins "${2-$scratch/job.settings}" </dev/null \
    >"$scratch/job.out" 2>"$scratch/job.err" || status=$?
}
says() {  # says FILE LINE...: FILE holds these lines, byte for byte
  cmp -s "$1" <(shift && printf '%s\n' "$@") || { echo "     $1 says:"; cat -A "$1"; return 1; }
}
# The report of a run in DIR without PLAYERIN.DAT, after the lines given:
# the failure report and the diagnostic, without the failing step's address
# and the diagnostic's reason, which are feltrank's to tell.
missing_players() {  # missing_players FILE DIR [LINE...]
  local file=$1 dir=$2
  shift 2
  sed -E -e 's/(address 1F2A:)[0-9A-F]{4}$/\1XXXX/' -e 's/(PLAYERIN\.DAT) \(.*\)$/\1 (...)/' \
    "$file" >"$file.seen"
  says "$file.seen" "$@" "felt-bulletins: feltrank felt.cfg failed with exit status 1 in $dir:" \
    "File not found in module FELTRANK at address 1F2A:XXXX" "feltrank: File not found: PLAYERIN.DAT (...)"
}
quiet() { [ ! -s "$scratch/job.out" ] && [ ! -s "$scratch/job.err" ]; }

nightly_job() {
  local dir path="$build:$scratch/tools"
  dir=$(demo_dir)
  job_settings "$dir"
  run_job "$path"
  [ "$status" -eq 0 ] && quiet && [ -f "$dir/BULL.ASC" ] && [ -f "$dir/BULL.ANS" ] || return 1
  rm "$dir/PLAYERIN.DAT"
  run_job "$path"
  [ "$status" -eq 1 ] && [ ! -s "$scratch/job.out" ] && missing_players "$scratch/job.err" "$dir" ||
    return 1
  # Into the settings' log, after the time.
  job_settings "$dir" "$scratch/job.log"
  run_job "$path"
  [ "$status" -eq 1 ] && quiet &&
    grep -qE '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} felt' "$scratch/job.log" &&
    sed -E '1s/^[0-9-]{10} [0-9:]{8} //' "$scratch/job.log" >"$scratch/job.logged" &&
    missing_players "$scratch/job.logged" "$dir" || return 1
  # A log that cannot be written: standard error, saying so first.
  job_settings "$dir" "$scratch/nodir/job.log"
  run_job "$path"
  [ "$status" -eq 1 ] &&
    missing_players "$scratch/job.err" "$dir" "felt-bulletins: cannot write the log $scratch/nodir/job.log" ||
    return 1
  # No feltrank: the shell's status and its word.
  job_settings "$dir"
  run_job "$scratch/tools"
  [ "$status" -eq 127 ] &&
    grep -qxF "felt-bulletins: feltrank felt.cfg failed with exit status 127 in $dir:" "$scratch/job.err" &&
    grep -q 'feltrank: not found' "$scratch/job.err" || return 1
  # No settings, and no door directory.
  run_job "$path" "$scratch/none.settings"
  [ "$status" -eq 1 ] &&
    says "$scratch/job.err" "felt-bulletins: cannot read the settings $scratch/none.settings" || return 1
  job_settings "$scratch/nodoor"
  run_job "$path"
  [ "$status" -eq 1 ] && says "$scratch/job.err" \
    "felt-bulletins: cannot enter the door directory $scratch/nodoor (FELT_DOOR_DIRECTORY in $scratch/job.settings)"
}
check "packaging: the job is quiet on success; on a failure it reports it and exits non-zero" nightly_job

# The drive variables of the settings reach feltrank.
job_drive() {
  local c=$scratch/jobdrive/c
  mkdir -p "$c/BBS/BULLETIN" "$c/BBS/DOORS/FELT"
  cp examples/demo/PLAYERIN.DAT "$c/BBS/DOORS/FELT"
  crlf "C:\\BBS\\DOOR.SYS" BBS Sam Sysop 'C:\BBS\BULLETIN\BULL.ANS' 'C:\BBS\BULLETIN\BULL.ASC' 2 \
    >"$c/BBS/DOORS/FELT/FELT.CFG"
  job_settings "$c/BBS/DOORS/FELT"
  grep -qx '#FELT_DRIVE_C=/srv/dosemu/c' "$scratch/job.settings" || return 1
  sed -i "s|^#FELT_DRIVE_C=.*|FELT_DRIVE_C=$c|" "$scratch/job.settings"
  run_job "$build:$scratch/tools"
  [ "$status" -eq 0 ] && [ -f "$c/BBS/BULLETIN/BULL.ANS" ] && [ -f "$c/BBS/BULLETIN/BULL.ASC" ]
}
check "packaging: FELT_DRIVE_C in the job's settings maps the configuration's drive" job_drive

# README: the cron line that turning the job on gives.
cron_line() {
  local line
  line=$(sed -n 's/^#\([0-9].*\)$/\1/p' packaging/velvet-felt.cron)
  [ "$line" = '5 4 * * * bbs [ -x /usr/bin/feltrank ] && /usr/lib/velvet-felt/felt-bulletins </dev/null' ] &&
    shows README.md "$line"
}
check "README: the cron line shown is the shipped one, turned on" cron_line

# --- Every scheduled command takes its standard input from the null
# device, so that a failing run ends instead of waiting for a key: each cron
# line, turned on or commented out, has </dev/null; each systemd service
# StandardInput=null; each Windows task <NUL; the job's own run of feltrank
# </dev/null. Each kind must be found, so that a changed layout fails here
# instead of passing unread.
scheduled_commands() {
  local file line bad=0 cron=0 units=0 tasks=0 jobs=0
  local cron_entry='^[#[:space:]]*(@[a-z]+|([0-9*,/-]+[[:space:]]+){5})[a-z_][a-z0-9_-]*[[:space:]]+[^[:space:]]'
  for file in README.md man/*.1 $(find examples packaging -type f | sort); do
    while IFS= read -r line; do
      cron=$((cron + 1))
      [[ $line == *'</dev/null'* ]] || { echo "     $file, no </dev/null: $line"; bad=1; }
    done < <(grep -E "$cron_entry" "$file")
    while IFS= read -r line; do
      tasks=$((tasks + 1))
      [[ $line == *'<NUL'* ]] || { echo "     $file, no <NUL: $line"; bad=1; }
    done < <(grep -Ei 'schtasks|cmd(\.exe)? /c' "$file")
    if grep -q '^ExecStart=' "$file"; then
      units=$((units + 1))
      grep -qx 'StandardInput=null' "$file" || { echo "     $file: no StandardInput=null"; bad=1; }
    fi
    if [ "$(head -c 2 "$file")" = '#!' ]; then
      while IFS= read -r line; do
        jobs=$((jobs + 1))
        [[ $line == *'</dev/null'* ]] || { echo "     $file, no </dev/null: $line"; bad=1; }
      done < <(grep -E '(\$\(|^[[:space:]]*)feltrank ' "$file")
    fi
  done
  echo "     $cron cron lines, $units services, $tasks Windows tasks, $jobs runs in job scripts"
  [ "$bad" -eq 0 ] && [ "$cron" -ge 2 ] && [ "$units" -ge 1 ] && [ "$tasks" -ge 1 ] && [ "$jobs" -ge 1 ]
}
check "README, manual pages, examples, packaging: every scheduled command reads the null device" scheduled_commands

# --- README: a bulletin rendered to a picture, given by a relative name
# (with ansilove, which CI installs; not run without it).
render_picture() {
  shows README.md '`tools/render_bulletin.sh BULL.ANS` renders it to a picture, `BULL.ANS.png`' ||
    return 1
  command -v ansilove >/dev/null 2>&1 || { echo "     ansilove is missing: not run"; return 0; }
  local dir
  dir=$(demo_dir)
  (cd "$dir" && feltrank felt.cfg && "$root/tools/render_bulletin.sh" BULL.ANS >/dev/null) || return 1
  [ "$(head -c 8 "$dir/BULL.ANS.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ]
}
check "README: render_bulletin.sh renders the bulletin it is given" render_picture

echo "doc examples: $failures failed"
[ "$failures" -eq 0 ]
