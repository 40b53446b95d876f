#!/usr/bin/env bash
# Cross-builds the Windows programs with MinGW-w64 and runs them under Wine:
# the unit tests of the portable modules (GoogleTest built from Debian's
# sources), and the nightly job on the demo directory must give the same bytes as the
# Linux programs (data files, bulletins, standard output, exit status), and
# --version, --help and a missing configuration answer as on Linux; the
# digest of the number texts, their read-back and the demo bulletins
# (tools/felt_digest.cc) must equal the Linux build's; a bulletin replaced
# whole keeps its name, one that another program holds open gets the new
# bytes copied in, and a read-only one is refused; a configuration naming
# Wine's C: and Z: drives works; keys typed on a console reach feltconf and
# the pause for a key as key events, and feltconf's dialogue stands on the
# console's own screen buffer as a terminal would show it; the release zip
# holds the Windows manual and a nightly job script that works
# (tools/windows_release_test.sh).
# Usage: tools/windows_test.sh [build-directory]   (default build-windows;
# the Linux programs are built in <build-directory>-linux)
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
felt_install_packages build test cross
build=${1:-build-windows}
linux_build=$build-linux
root=$PWD

felt_choose_generator "$build"
cmake -S . -B "$build" "${felt_generator[@]}" -DCMAKE_BUILD_TYPE=Release -DFELT_WERROR=ON \
  -DFELT_TESTS=ON -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/x86_64-w64-mingw32.cmake" \
  >/dev/null
felt_choose_generator "$linux_build"
cmake -S . -B "$linux_build" "${felt_generator[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DFELT_WERROR=ON -DFELT_TESTS=ON >/dev/null
cmake --build "$linux_build" -j "$felt_jobs" --target feltrank feltconf feltwipe felt_digest

# A prefix of its own, made once, quietly, and one Wine server kept running
# for the whole stage, so that the runs do not each start and stop one; it
# is stopped however the stage ends. Every Wine call goes through
# tools/wine_run.sh, which says here which runs it had to retry.
export WINEDEBUG=-all WINEPREFIX=$root/$build/wine-prefix
export FELT_WINE_RETRY_LOG=$root/$build/wine-retries.log
wine=$root/tools/wine_run.sh
if [ ! -d "$WINEPREFIX" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true
fi
rm -f "$FELT_WINE_RETRY_LOG"
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
# Building the unit tests lists them, which runs them under Wine.
cmake --build "$build" -j "$felt_jobs" --target feltrank feltconf feltwipe felt_tests \
  felt_console_screen_probe \
  felt_digest hold_open

# The programs are linked statically: nothing but the system's own DLLs.
for program in feltrank feltconf feltwipe; do
  x86_64-w64-mingw32-objdump -p "$build/$program.exe" | sed -n 's/^\tDLL Name: //p' |
    while read -r dll; do
      case ${dll,,} in
        kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll) ;;
        *) echo "FAIL: $program.exe needs $dll" && exit 1 ;;
      esac
    done
done

windows_bin=$(cd "$build" && pwd)
linux_bin=$(cd "$linux_build" && pwd)

echo "== unit tests under Wine"
ctest --test-dir "$build" --output-on-failure -j "$felt_jobs"

failed=0
fail() {
  echo "FAIL: $1"
  failed=1
}

# Runs `program` with `args` in `directory` on both platforms' builds, with
# `directory`/input as standard input when it is there; each run's standard
# output, standard error and exit status land beside it.
run_both() {
  local directory=$1 program=$2 input=/dev/null
  shift 2
  [ -f "$directory/input" ] && input=$directory/input
  (cd "$directory/windows" && status=0 &&
    "$wine" "$windows_bin/$program.exe" "$@" >../windows.out 2>../windows.err <"$input" ||
    status=$?
    echo "$status" >../windows.status)
  (cd "$directory/linux" && status=0 &&
    "$linux_bin/$program" "$@" >../linux.out 2>../linux.err <"$input" || status=$?
    echo "$status" >../linux.status)
}

# The same bytes in `what` (a file beside the runs or in both directories).
same() {
  local directory=$1 what=$2
  if [ -e "$directory/windows.$what" ]; then
    cmp -s "$directory/windows.$what" "$directory/linux.$what" ||
      fail "$directory: $what differs (windows.$what, linux.$what)"
  else
    cmp -s "$directory/windows/$what" "$directory/linux/$what" ||
      fail "$directory: $what differs"
  fi
}

scratch=$root/$build/windows-test
rm -rf "$scratch"
mkdir -p "$scratch"

echo "== the demo: feltwipe, then feltrank felt.cfg"
demo=$scratch/demo
mkdir -p "$demo/windows" "$demo/linux"
run_both "$demo" feltwipe
for what in status out PLAYERIN.DAT HISCORE.DAT; do same "$demo" "$what"; done
for side in windows linux; do cp examples/demo/FELT.CFG examples/demo/PLAYERIN.DAT "$demo/$side"; done
run_both "$demo" feltrank felt.cfg
for what in status out BULL.ASC BULL.ANS PLAYERIN.DAT; do same "$demo" "$what"; done
[ "$(cat "$demo/windows.status")" = 0 ] || fail "demo: feltrank exit status $(cat "$demo/windows.status")"
[ -s "$demo/windows/BULL.ANS" ] || fail "demo: no colour bulletin"

echo "== the digest: number texts, read-backs and the demo bulletins"
windows_digest=$(cd "$demo/windows" && "$wine" "$windows_bin/felt_digest.exe" BULL.ASC BULL.ANS |
  tr -d '\r') || windows_digest="no digest"
linux_digest=$(cd "$demo/linux" && "$linux_bin/felt_digest" BULL.ASC BULL.ANS) ||
  linux_digest="no digest"
echo "windows digest: $windows_digest, linux digest: $linux_digest"
[ "$windows_digest" = "$linux_digest" ] && [ "$linux_digest" != "no digest" ] ||
  fail "digest: $windows_digest on Windows, $linux_digest on Linux"

echo "== paths with drive letters: Wine's C: and Z: (the Linux root)"
# On Linux the same letters come from FELT_DRIVE_C and FELT_DRIVE_Z.
drives=$scratch/drives
mkdir -p "$drives/windows" "$drives/linux/c/WORK" "$drives/linux/c/FELTTEST"
wine_c=$WINEPREFIX/drive_c/FELTTEST
rm -rf "$wine_c"
mkdir -p "$wine_c"
z_dir=$(mktemp -d /tmp/FZXXXXXX)
z_name=$(basename "$z_dir")
printf 'C:\\DOOR.SYS\r\nThe Lounge\r\nPat\r\nMorgan\r\nZ:\\TMP\\%s\\BULL.ANS\r\nC:\\FELTTEST\\BULL.ASC\r\n3\r\n' \
  "$z_name" | tee "$wine_c/FELT.CFG" >"$drives/linux/c/FELTTEST/FELT.CFG"
cp examples/demo/PLAYERIN.DAT "$drives/windows"
cp examples/demo/PLAYERIN.DAT "$drives/linux/c/WORK"
(cd "$drives/windows" && status=0 &&
  "$wine" "$windows_bin/feltrank.exe" 'c:\felttest\felt.cfg' >../windows.out 2>../windows.err ||
  status=$?
  echo "$status" >../windows.status)
mv "$wine_c/BULL.ASC" "$z_dir/BULL.ANS" "$drives/windows/" 2>/dev/null || true
(cd "$drives/linux/c/WORK" && status=0 &&
  FELT_DRIVE_C=$drives/linux/c FELT_DRIVE_Z=/ "$linux_bin/feltrank" 'c:\felttest\felt.cfg' \
    >../../../linux.out 2>../../../linux.err || status=$?
  echo "$status" >../../../linux.status)
mv "$drives/linux/c/FELTTEST/BULL.ASC" "$z_dir/BULL.ANS" "$drives/linux/" 2>/dev/null || true
mv "$drives/linux/c/WORK/PLAYERIN.DAT" "$drives/linux/"
rm -rf "$z_dir" "$wine_c"
for what in status out BULL.ASC BULL.ANS PLAYERIN.DAT; do same "$drives" "$what"; done
[ "$(cat "$drives/windows.status")" = 0 ] ||
  fail "drives: exit status $(cat "$drives/windows.status") ($(cat "$drives/windows.err"))"
[ -s "$drives/windows/BULL.ANS" ] && [ -s "$drives/windows/BULL.ASC" ] ||
  fail "drives: a bulletin is missing"

echo "== replacing a bulletin: its name kept, a file held open gets the bytes copied in"
# Both bulletins exist in small letters; each is replaced whole and keeps
# its name, as the Linux programs keep it, and nothing is left beside them.
replace=$scratch/replace
mkdir -p "$replace/windows" "$replace/linux"
for side in windows linux; do
  cp examples/demo/FELT.CFG examples/demo/PLAYERIN.DAT "$replace/$side"
  printf 'old plain\r\n' >"$replace/$side/bull.asc"
  printf 'old colour\r\n' >"$replace/$side/bull.ans"
done
run_both "$replace" feltrank felt.cfg
for what in status out bull.asc bull.ans; do same "$replace" "$what"; done
[ "$(cd "$replace/windows" && ls -A | tr '\n' ' ')" = "FELT.CFG PLAYERIN.DAT bull.ans bull.asc " ] ||
  fail "replace: the directory holds $(cd "$replace/windows" && ls -A | tr '\n' ' ')"
# Another program holds the plain bulletin open for reading without sharing
# its deletion, as the game or a download may: the replace is refused, and
# the new bytes are copied into the old file. (Wine's own replace leaves an
# empty rf*.tmp of its making beside the file when it refuses; Windows'
# does not, so those are passed over here.)
held=$scratch/held
mkdir -p "$held"
cp examples/demo/FELT.CFG examples/demo/PLAYERIN.DAT "$held"
printf 'old plain\r\n' >"$held/BULL.ASC"
inode=$(stat -c %i "$held/BULL.ASC")
mkfifo "$held.in"
(cd "$held" && "$wine" "$windows_bin/hold_open.exe" BULL.ASC HELD <"$held.in" >/dev/null 2>&1) &
holder=$!
exec 7>"$held.in"
for _ in $(seq 300); do [ -e "$held/HELD" ] && break; sleep 0.2; done
[ -e "$held/HELD" ] || fail "held: hold_open.exe never held the file"
(cd "$held" && status=0 && "$wine" "$windows_bin/feltrank.exe" felt.cfg >../held.run.out 2>&1 ||
  status=$?
  echo "$status" >../held.status)
exec 7>&-
wait "$holder" || true
[ "$(cat "$scratch/held.status")" = 0 ] || fail "held: exit status $(cat "$scratch/held.status")"
cmp -s "$held/BULL.ASC" "$demo/linux/BULL.ASC" || fail "held: the held bulletin is not the new one"
[ "$(stat -c %i "$held/BULL.ASC")" = "$inode" ] || fail "held: replaced although held open"
left=$(cd "$held" && ls -A | grep -v '^rf[0-9a-f]*\.tmp$' | tr '\n' ' ')
[ "$left" = "BULL.ANS BULL.ASC FELT.CFG HELD PLAYERIN.DAT " ] || fail "held: the directory holds $left"
rm -f "$held.in"

echo "== a read-only bulletin is refused"
# Wine shows a file without write permission as one with the read-only
# attribute, which Windows refuses to open for writing, whoever asks. Wine
# itself only finds the refusal in the open that the host refuses, which
# root's never is: as root, Wine runs here as the user nobody, with a
# prefix of that user's own.
readonly=$scratch/readonly
mkdir -p "$readonly"
cp examples/demo/FELT.CFG examples/demo/PLAYERIN.DAT "$readonly"
printf 'old plain\r\n' >"$readonly/BULL.ASC"
as_user=(env)
if [ "$(id -u)" = 0 ]; then
  user_home=$scratch/nobody-home
  mkdir -p "$user_home"
  chown -R 65534:65534 "$user_home" "$readonly"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups
    env -u FELT_WINE_RETRY_LOG HOME="$user_home" WINEPREFIX="$user_home/prefix")
fi
chmod 444 "$readonly/BULL.ASC"
(cd "$readonly" && status=0 &&
  "${as_user[@]}" "$wine" "$windows_bin/feltrank.exe" felt.cfg >../readonly.out 2>../readonly.err ||
  status=$?
  echo "$status" >../readonly.status)
[ "$(id -u)" = 0 ] && { "${as_user[@]}" wineserver -k 2>/dev/null || true; }
[ "$(cat "$scratch/readonly.status")" = 1 ] ||
  fail "read-only: exit status $(cat "$scratch/readonly.status")"
grep -q '^Path/File access error in module FELTRANK' "$scratch/readonly.out" ||
  fail "read-only: not refused: $(cat "$scratch/readonly.out")"
[ "$(cat "$readonly/BULL.ASC")" = $'old plain\r' ] || fail "read-only: the bulletin changed"
left=$(cd "$readonly" && ls -A | tr '\n' ' ')
[ "$left" = "BULL.ASC FELT.CFG PLAYERIN.DAT " ] || fail "read-only: the directory holds $left"

echo "== feltconf with its answers redirected"
setup=$scratch/setup
mkdir -p "$setup/windows" "$setup/linux"
printf 'felt.cfg\r\nThe Lounge BBS\r\n"Pat, Jr"\r\nMorgan\r\n\r\n\r\n3\r\nC:\\DOOR.SYS\r\n' \
  >"$setup/input"
run_both "$setup" feltconf
for what in status out FELT.CFG; do same "$setup" "$what"; done
[ -s "$setup/windows/FELT.CFG" ] || fail "setup: no configuration written"

echo "== names with bytes 128 to 255: their code page 437 characters on Windows"
# A configuration written on the game's machine names b\x82.ans: Windows
# gets Bé.ANS (Wine keeps it as UTF-8 on the Linux side), Linux the bytes.
names=$scratch/names
mkdir -p "$names/windows" "$names/linux"
for side in windows linux; do
  printf 'C:\\DOOR.SYS\r\nThe Lounge\r\nPat\r\nMorgan\r\nb\202.ans\r\nbull.asc\r\n3\r\n' \
    >"$names/$side/FELT.CFG"
  cp examples/demo/PLAYERIN.DAT "$names/$side"
done
run_both "$names" feltrank felt.cfg
for what in status out BULL.ASC; do same "$names" "$what"; done
cmp -s "$names/windows/Bé.ANS" "$names/linux/"$'B\202.ANS' ||
  fail "names: Bé.ANS is not the Linux bulletin B\\x82.ANS ($(ls "$names/windows" | tr '\n' ' '))"
# A configuration's name typed in feltconf: caf\x82.cfg writes CAFé.CFG.
typed=$scratch/typed-name
mkdir -p "$typed/windows" "$typed/linux"
printf 'caf\202.cfg\r\r\r\r\r\r\r\r' >"$typed/input"
run_both "$typed" feltconf
same "$typed" status
cmp -s "$typed/windows/CAFé.CFG" "$typed/linux/"$'CAF\202.CFG' ||
  fail "names: no CAFé.CFG as Linux's CAF\\x82.CFG ($(ls "$typed/windows" | tr '\n' ' '))"
# A working directory whose name holds a character that code page 437
# lacks: a relative path there is a bad file name, and the diagnostic says
# why.
lacking=$scratch/lacking/中
mkdir -p "$lacking"
cp examples/demo/FELT.CFG examples/demo/PLAYERIN.DAT "$lacking"
status=0
(cd "$lacking" && "$wine" "$windows_bin/feltrank.exe" felt.cfg >../out 2>../err) || status=$?
[ "$status" = 1 ] &&
  grep -q $'^Bad file name in module FELTRANK at address [0-9A-F:]*\r$' "$lacking/../out" ||
  fail "names: feltrank in $lacking gave status $status and $(cat "$lacking/../out")"
grep -q 'Bad file name: FELT.CFG (the working directory .* holds a character that code page 437 lacks)' \
  "$lacking/../err" || fail "names: the diagnostic names no cause: $(cat "$lacking/../err")"

echo "== --version and --help"
for program in feltrank feltconf feltwipe; do
  for option in --version --help; do
    case=$scratch/$program$option
    mkdir -p "$case/windows" "$case/linux"
    run_both "$case" "$program" "$option"
    for what in status out; do same "$case" "$what"; done
  done
done

echo "== a missing configuration"
missing=$scratch/missing
mkdir -p "$missing/windows" "$missing/linux"
run_both "$missing" feltrank felt.cfg
for what in status out; do same "$missing" "$what"; done
[ "$(cat "$missing/windows.status")" = 1 ] || fail "missing: exit status $(cat "$missing/windows.status")"
# Standard error as Windows writes text: host paths with backslashes, lines
# ended by CR LF (Wine's Z: is the Linux root).
printf 'feltrank: File not found: FELT.CFG (no such file in Z:%s)\r\n' \
  "$(tr / '\\' <<<"$missing/windows")" >"$missing/expected.err"
cmp -s "$missing/windows.err" "$missing/expected.err" ||
  fail "missing: the diagnostic is not $(cat "$missing/expected.err") but $(cat "$missing/windows.err")"

# Linux's text with its host paths below `linux` (a case's Linux directory)
# in Windows' form below `windows`: "/x/linux/PLAYERIN.DAT" ->
# "Z:\x\windows\PLAYERIN.DAT".
windows_host_paths() {
  python3 -c '
import re, sys
linux, windows = sys.argv[1:]
def windows_form(found):
    return "Z:" + (windows + found.group(0)[len(linux):]).replace("/", "\\")
sys.stdout.write(re.sub(re.escape(linux) + r"[^\s),:]*", windows_form, sys.stdin.read()))
' "$1" "$2"
}

# Standard error as Linux writes it, but with Windows' host paths and every
# line ended by CR LF; standard output and the exit status the same.
same_but_standard_error() {
  local directory=$1
  for what in status out; do same "$directory" "$what"; done
  windows_host_paths "$directory/linux" "$directory/windows" <"$directory/linux.err" |
    sed 's/$/\r/' | cmp -s - "$directory/windows.err" ||
    fail "$directory: standard error is not Linux's with Windows' paths, in CR LF: $(cat "$directory/windows.err")"
}

echo "== refused arguments: the usage on standard error, in CR LF"
# Each case: the program, then its arguments.
refusals=("feltwipe extra" "feltrank --hlep" "feltrank felt.cfg --check" "feltconf --check x")
for refusal in "${refusals[@]}"; do
  read -r -a words <<<"$refusal"
  refused=$scratch/refused-${refusal// /_}
  mkdir -p "$refused/windows" "$refused/linux"
  cp examples/demo/FELT.CFG examples/demo/PLAYERIN.DAT "$refused/windows"
  cp examples/demo/FELT.CFG examples/demo/PLAYERIN.DAT "$refused/linux"
  run_both "$refused" "${words[@]}"
  same_but_standard_error "$refused"
  [ "$(cat "$refused/windows.status")" = 2 ] && [ ! -e "$refused/windows/BULL.ANS" ] ||
    fail "refused: $refusal gave status $(cat "$refused/windows.status")"
  grep -q $'^Usage: .*\r$' "$refused/windows.err" || fail "refused: $refusal shows no usage"
done

echo "== diagnostics that say where a file went wrong, with Windows' host paths"
# where_case NAME CONFIGURATION PLAYER-FILE EXPECTED: feltrank felt.cfg with
# those bytes, its diagnostic holding EXPECTED.
where_case() {
  local name=$1 config_bytes=$2 player_bytes=$3 expected=$4 where=$scratch/where-$1
  mkdir -p "$where/windows" "$where/linux"
  for side in windows linux; do
    printf '%s' "$config_bytes" >"$where/$side/FELT.CFG"
    printf '%s' "$player_bytes" >"$where/$side/PLAYERIN.DAT"
  done
  run_both "$where" feltrank felt.cfg
  same_but_standard_error "$where"
  grep -qF "$expected" "$where/windows.err" &&
    grep -q '\\windows\\[A-Z.]*)'$'\r''$' "$where/windows.err" ||
    fail "where: $name: the diagnostic is $(cat "$where/windows.err")"
}
# A score of 1E39 in the second record, on line 5.
player_file=$' 1 \r\n12-12-2026\r\n 2 \r\n"","Sam","12-12-2026",250\r\n"","Bob","12-12-2026",1E39\r\n'
config=$'C:\\DOOR.SYS\r\nThe Lounge\r\nPat\r\nMorgan\r\nbull.ans\r\nbull.asc\r\n3\r\n'
where_case record "$config" "$player_file" 'PLAYERIN.DAT record 2, line 5: score "1E39" ('
where_case short-configuration $'C:\\DOOR.SYS\r\nThe Lounge\r\n' "$player_file" 'FELT.CFG line 3: '
where_case empty-bulletin "${config/bull.ans/}" "${player_file/1E39/7}" 'FELT.CFG: its fifth field'

echo "== feltrank --check: standard output as Linux's, but for the host paths"
check=$scratch/check
mkdir -p "$check/windows" "$check/linux"
for side in windows linux; do
  cp examples/demo/FELT.CFG examples/demo/PLAYERIN.DAT "$check/$side"
  cp "$demo/linux/BULL.ASC" "$check/$side"
done
run_both "$check" feltrank --check felt.cfg
same "$check" status
[ "$(cat "$check/windows.status")" = 0 ] && [ ! -e "$check/windows/BULL.ANS" ] ||
  fail "check: status $(cat "$check/windows.status"), $(cat "$check/windows.err")"
windows_host_paths "$check/linux" "$check/windows" <"$check/linux.out" |
  cmp -s - "$check/windows.out" ||
  fail "check: the listing is not Linux's with Windows' paths: $(cat "$check/windows.out")"
grep -q 'replaces Z:\\.*\\windows\\BULL.ASC$' "$check/windows.out" ||
  fail "check: the plain-text bulletin is not listed as replaced: $(cat "$check/windows.out")"

echo "== a working directory too deep for a relative path"
# The same depth below Wine's Z: as below Linux's C:, both the Linux root;
# only the drive variable named differs.
deep_chain=$(printf 'DIRECTRY/%.0s' {1..12})
for side in w l; do
  mkdir -p "$scratch/deep/$side/$deep_chain"
  cp examples/demo/FELT.CFG examples/demo/PLAYERIN.DAT "$scratch/deep/$side/$deep_chain"
done
status=0
(cd "$scratch/deep/w/$deep_chain" &&
  "$wine" "$windows_bin/feltrank.exe" felt.cfg >"$scratch/deep/windows.out" \
    2>"$scratch/deep/windows.err") || status=$?
(cd "$scratch/deep/l/$deep_chain" &&
  "$linux_bin/feltrank" felt.cfg >"$scratch/deep/linux.out" 2>"$scratch/deep/linux.err") || true
[ "$status" = 1 ] && cmp -s "$scratch/deep/windows.out" "$scratch/deep/linux.out" ||
  fail "deep: status $status, $(cat "$scratch/deep/windows.out")"
grep -q 'the working directory.s DOS form takes .*; set FELT_DRIVE_C to' "$scratch/deep/linux.err" &&
  sed -e 's/FELT_DRIVE_C/FELT_DRIVE_Z/' -e 's/$/\r/' "$scratch/deep/linux.err" |
  cmp -s - "$scratch/deep/windows.err" ||
  fail "deep: the diagnostic is not Linux's for Z:, in CR LF: $(cat "$scratch/deep/windows.err")"

echo "== keys through the console's input buffer"
FELT_WINE="$wine" python3 tools/wine_console_test.py "$windows_bin" "$scratch/console" || failed=1

echo "== the release zip: its manual and nightly job"
release=$(tools/windows_release.sh "$build" "$scratch")
unzip -l "$release"
bash tools/windows_release_test.sh "$release" "$scratch/release" "$demo/linux" || failed=1

if [ -s "$FELT_WINE_RETRY_LOG" ]; then
  echo "Wine runs retried after the client lost its server:"
  cat "$FELT_WINE_RETRY_LOG"
fi
if [ "$failed" -ne 0 ]; then
  echo "windows: FAILED"
  exit 1
fi
echo "windows: all passed"
