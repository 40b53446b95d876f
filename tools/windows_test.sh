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
# the pause for a key as key events; the release zip holds what it should.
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
grep -q "^feltrank: File not found: FELT.CFG" "$missing/windows.err" ||
  fail "missing: no diagnostic on standard error ($(cat "$missing/windows.err"))"

echo "== keys through the console's input buffer"
FELT_WINE="$wine" python3 tools/wine_console_test.py "$windows_bin" "$scratch/console" || failed=1

echo "== the release zip"
release=$(tools/windows_release.sh "$build" "$scratch")
listing=$(unzip -Z1 "$release" | LC_ALL=C sort | tr '\n' ' ')
name=$(basename "$release" .zip)
expected_listing=""
for file in CHANGELOG.md LICENSE.txt README.md feltconf.exe feltconf.txt feltrank.exe \
  feltrank.txt feltwipe.exe feltwipe.txt; do
  expected_listing+="$name/$file "
done
[ "$listing" = "$name/ $expected_listing" ] || fail "release: $release holds $listing"
unzip -l "$release"
unzip -p "$release" "$name/feltrank.txt" | grep -q $'^NAME\r$' ||
  fail "release: feltrank.txt is no manual page as text with CR LF"

if [ -s "$FELT_WINE_RETRY_LOG" ]; then
  echo "Wine runs retried after the client lost its server:"
  cat "$FELT_WINE_RETRY_LOG"
fi
if [ "$failed" -ne 0 ]; then
  echo "windows: FAILED"
  exit 1
fi
echo "windows: all passed"
