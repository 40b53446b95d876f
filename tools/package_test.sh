#!/usr/bin/env bash
# The Debian package as a sysop meets it: builds it with CPack, checks it
# with lintian, installs it, runs the installed programs, turns the nightly
# job on for a demo directory and runs it as an unprivileged user, as cron
# and systemd would, checks the systemd units, removes the package (the
# cron line stays quiet) and purges it (nothing of it is left).
# Needs root for dpkg (CI runs as root; sudo otherwise).
# Usage: tools/package_test.sh [build-directory]
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
felt_install_packages build package
build=${1:-build-package}
as=()
[ "$(id -u)" -eq 0 ] || as=(sudo)
root() { "${as[@]}" "$@"; }
fail() { echo "package: $*" >&2; exit 1; }

rm -rf "$build"
felt_choose_generator "$build"
cmake -S . -B "$build" "${felt_generator[@]}" -DCMAKE_BUILD_TYPE=Release -DFELT_DEBIAN_PACKAGE=ON \
  >/dev/null
cmake --build "$build" -j "$felt_jobs" >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log"; exit 1; }
deb=$(ls "$build"/velvet-felt_"$version"_*.deb)
echo "== built $deb"
dpkg-deb --field "$deb" Package Version Architecture Maintainer Depends | sed 's/^/  /'

# --- What lintian says, its notes included; no error and no warning. Run
# as root it says so on standard error, kept aside.
status=0
lintian_report=$(lintian --fail-on error,warning --display-info "$deb" 2>"$build/lintian.log") ||
  status=$?
echo "== lintian"
[ -z "$lintian_report" ] || sed 's/^/  /' <<<"$lintian_report"
[ "$status" -eq 0 ] || { cat "$build/lintian.log"; fail "lintian reports errors or warnings (status $status)"; }

# --- The files, and how they are installed: the job executable, the
# settings and the cron line conffiles, the pages and the changelog
# compressed, the programs linked against the system's C and C++ libraries.
contents=$(dpkg-deb --contents "$deb" | awk '{print $1, $6}')
while read -r mode file; do
  grep -qxF -e "$mode $file" <<<"$contents" || fail "no $mode $file in the package"
done <<'EOF'
-rwxr-xr-x ./usr/bin/feltrank
-rwxr-xr-x ./usr/bin/feltconf
-rwxr-xr-x ./usr/bin/feltwipe
-rw-r--r-- ./usr/share/man/man1/feltrank.1.gz
-rw-r--r-- ./usr/share/man/man1/feltconf.1.gz
-rw-r--r-- ./usr/share/man/man1/feltwipe.1.gz
-rw-r--r-- ./usr/share/doc/velvet-felt/copyright
-rw-r--r-- ./usr/share/doc/velvet-felt/changelog.gz
-rw-r--r-- ./usr/share/doc/velvet-felt/README.md
-rw-r--r-- ./usr/share/doc/velvet-felt/CHANGELOG.md
-rw-r--r-- ./usr/share/doc/velvet-felt/examples/demo/FELT.CFG
-rw-r--r-- ./usr/share/doc/velvet-felt/examples/demo/PLAYERIN.DAT
-rwxr-xr-x ./usr/lib/velvet-felt/felt-bulletins
-rw-r--r-- ./usr/lib/systemd/system/felt-bulletins.service
-rw-r--r-- ./usr/lib/systemd/system/felt-bulletins.timer
-rw-r--r-- ./etc/default/velvet-felt
-rw-r--r-- ./etc/cron.d/velvet-felt
EOF
[ "$(dpkg-deb --info "$deb" conffiles)" = $'/etc/cron.d/velvet-felt\n/etc/default/velvet-felt' ] ||
  fail "the conffiles are not the settings and the cron line"
depends=$(dpkg-deb --field "$deb" Depends)
[[ $depends == *libc6* && $depends == *libstdc++6* ]] || fail "Depends names no libc6 and libstdc++6"
# The package's changelog opens with this version.
zcat "$build/packaging/changelog.gz" | head -n 1 | grep -q "^velvet-felt ($version) " ||
  fail "changelog.gz does not open with $version"

scratch=$(mktemp -d)
cleanup() {
  root dpkg --purge velvet-felt >/dev/null 2>&1 || true
  root rm -rf "$scratch"
}
trap cleanup EXIT
# Everything the package installs, listed once it is in place.
root dpkg --purge velvet-felt >/dev/null 2>&1 || true
root dpkg -i "$deb" >/dev/null
installed_paths=$(dpkg -L velvet-felt)
echo "== installed"

# --- The installed programs, on a copy of the installed demo directory,
# give the same bulletins as the ones just built, byte for byte.
[ "$(/usr/bin/feltrank --version | head -n 1)" = "feltrank (Velvet Felt) $version" ] ||
  fail "feltrank --version does not say $version"
for run in installed built; do
  mkdir "$scratch/$run"
  cp /usr/share/doc/velvet-felt/examples/demo/* "$scratch/$run"
done
(cd "$scratch/installed" && /usr/bin/feltrank felt.cfg) || fail "the installed feltrank failed"
built=$(cd "$build" && pwd)
(cd "$scratch/built" && "$built/feltrank" felt.cfg)
for bulletin in BULL.ASC BULL.ANS; do
  cmp "$scratch/installed/$bulletin" "$scratch/built/$bulletin" || fail "$bulletin differs"
done
mkdir "$scratch/wipe"
(cd "$scratch/wipe" && /usr/bin/feltwipe && printf '\r\r\r\r\r\r\r\r' | /usr/bin/feltconf >/dev/null)
[ -f "$scratch/wipe/PLAYERIN.DAT" ] && [ -f "$scratch/wipe/FELT.CFG" ] ||
  fail "the installed feltwipe or feltconf wrote nothing"
for program in feltrank feltconf feltwipe; do
  # All of the page is read: grep -q would stop man with SIGPIPE.
  MANWIDTH=80 man "$program" 2>/dev/null | grep "Velvet Felt $version" >/dev/null ||
    fail "man $program does not show the installed page of version $version"
done
echo "== the installed programs and manual pages work"

# --- The systemd units as installed: systemd-analyze finds nothing to say
# (it needs no running systemd), and the timer is not enabled.
units=(/usr/lib/systemd/system/felt-bulletins.service /usr/lib/systemd/system/felt-bulletins.timer)
verified=$(systemd-analyze verify --man=no "${units[@]}" 2>&1) || fail "systemd-analyze verify failed: $verified"
[ -z "$verified" ] || fail "systemd-analyze verify says: $verified"
[ "$(systemctl is-enabled felt-bulletins.timer 2>/dev/null)" = disabled ] ||
  fail "felt-bulletins.timer is enabled at installation"
echo "== the systemd units verify, the timer is off"

# --- The nightly job turned on for a door whose configuration names drive
# C:, mapped by the settings; run as an unprivileged user, as cron and
# systemd run it, with an environment of their own.
user=nobody
group=$(id -gn "$user")
door=$scratch/door
drive=$door/c
game=$drive/BBS/DOORS/FELT
mkdir -p "$game" "$drive/BBS/BULLETIN" "$door/log"
cp /usr/share/doc/velvet-felt/examples/demo/PLAYERIN.DAT "$game"
printf '%s\r\n' 'C:\BBS\DOOR.SYS' 'The Felt BBS' Sam Sysop 'C:\BBS\BULLETIN\BULL.ANS' \
  'C:\BBS\BULLETIN\BULL.ASC' 2 >"$game/FELT.CFG"
chmod 755 "$scratch"
root chown -R "$user:$group" "$door"
root sed -i -e "s|^FELT_DOOR_DIRECTORY=.*|FELT_DOOR_DIRECTORY=$game|" \
  -e "s|^#FELT_DRIVE_C=.*|FELT_DRIVE_C=$drive|" /etc/default/velvet-felt
grep -qx "FELT_DRIVE_C=$drive" /etc/default/velvet-felt || fail "the settings hold no FELT_DRIVE_C line"
# Turned on as the README says: the user in place of bbs, the # removed.
root sed -i "s|^#\([0-9].*\) bbs \(.*\)$|\1 $user \2|" /etc/cron.d/velvet-felt
cron_line=$(grep -E '^[0-9]' /etc/cron.d/velvet-felt) || fail "the cron line was not turned on"
read -r _ _ _ _ _ cron_user cron_command <<<"$cron_line"
[ "$cron_user" = "$user" ] || fail "the cron line runs as $cron_user"
cron_path=$(sed -n 's/^PATH=//p' /etc/cron.d/velvet-felt)
# as_cron, as_systemd: run the job as the cron line and the service do, in
# /, with only the variables they set; standard output and standard error
# kept apart in out and err, the status in $status.
as_user() {  # as_user PATH COMMAND
  (cd / && root env -i PATH="$1" HOME=/ LOGNAME="$user" \
     setpriv --reuid="$user" --regid="$group" --clear-groups /bin/sh -c "$2" \
     >"$scratch/out" 2>"$scratch/err" </dev/null)
}
as_cron() { status=0; as_user "$cron_path" "$cron_command" || status=$?; }
# systemd's own PATH; standard input is the null device (StandardInput=null).
grep -qx 'StandardInput=null' "${units[0]}" || fail "the service does not set StandardInput=null"
service_command=$(sed -n 's/^ExecStart=//p' "${units[0]}")
as_systemd() {
  status=0
  as_user /usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$service_command" || status=$?
}
quiet() { [ ! -s "$scratch/out" ] && [ ! -s "$scratch/err" ]; }

for run in as_cron as_systemd; do
  rm -f "$drive/BBS/BULLETIN/"*
  $run
  [ "$status" -eq 0 ] && quiet || fail "$run: status $status, $(cat "$scratch/out" "$scratch/err")"
  for bulletin in BULL.ASC BULL.ANS; do
    [ -s "$drive/BBS/BULLETIN/$bulletin" ] &&
      [ "$(stat -c %U "$drive/BBS/BULLETIN/$bulletin")" = "$user" ] ||
      fail "$run: no $bulletin of $user's under the mapped drive C:"
  done
done
echo "== the job succeeds quietly, as cron and as systemd run it, with the drive of its settings"

# Failing: the report and the diagnostic on standard error, without CRs,
# and feltrank's status. The failing step's address and the diagnostic's
# reason are feltrank's to tell.
mv "$game/PLAYERIN.DAT" "$game/PLAYERIN.OLD"
expected="felt-bulletins: feltrank felt.cfg failed with exit status 1 in $game:
File not found in module FELTRANK at address 1F2A:XXXX
feltrank: File not found: PLAYERIN.DAT (...)"
reported() {  # reported FILE: the report in FILE, as expected
  sed -E -e 's/(address 1F2A:)[0-9A-F]{4}$/\1XXXX/' -e 's/(PLAYERIN\.DAT) \(.*\)$/\1 (...)/' "$1" |
    cmp -s - <(printf '%s\n' "$expected") || { cat -A "$1"; return 1; }
}
as_cron
[ "$status" -eq 1 ] || fail "the failing job exits $status"
[ ! -s "$scratch/out" ] || fail "the failing job wrote on standard output"
reported "$scratch/err" || fail "the failure's report on standard error is not as expected"
# With a log file in the settings, the report goes there instead, after the
# time.
root sed -i "s|^FELT_FAILURE_LOG=.*|FELT_FAILURE_LOG=$door/log/failures.log|" /etc/default/velvet-felt
as_systemd
[ "$status" -eq 1 ] && quiet || fail "the job failing into a log: status $status, $(cat "$scratch/err")"
grep -qE '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} felt-bulletins: ' "$door/log/failures.log" &&
  sed -E '1s/^[0-9-]{10} [0-9:]{8} //' "$door/log/failures.log" >"$scratch/log" &&
  reported "$scratch/log" || fail "the log holds another report"
echo "== the failing job exits 1 and reports the failure and its diagnostic, on standard error or in its log"
mv "$game/PLAYERIN.OLD" "$game/PLAYERIN.DAT"

# --- Removed: the conffiles stay, and the cron line turned on finds no
# feltrank and stays quiet. Purged: nothing of the package is left; the
# timer enabled by the sysop loses its link too.
root systemctl enable felt-bulletins.timer >/dev/null 2>&1
[ -L /etc/systemd/system/timers.target.wants/felt-bulletins.timer ] || fail "the timer could not be enabled"
root dpkg -r velvet-felt >/dev/null
[ ! -e /usr/bin/feltrank ] && [ ! -e /usr/lib/velvet-felt ] || fail "dpkg -r left the programs"
[ -f /etc/cron.d/velvet-felt ] || fail "dpkg -r removed the cron line, a conffile"
as_cron
quiet || fail "the cron line of a removed package says: $(cat "$scratch/out" "$scratch/err")"
echo "== removed; the cron line stays quiet"

root dpkg --purge velvet-felt >/dev/null
while read -r path; do
  [ "$path" = /. ] && continue
  # A directory that other packages share stays.
  [ ! -e "$path" ] || { [ -d "$path" ] && dpkg -S "$path" >/dev/null 2>&1; } ||
    fail "$path is left after the purge"
done <<<"$installed_paths"
# Nor anything the package made, such as the timer's link and its state.
# man-db's cache of formatted pages is its own, and pruned by it.
leftovers=$(find /etc /usr /var /opt /srv -xdev -path /var/cache/man -prune -o \
  \( -name '*velvet-felt*' -o -name '*felt-bulletins*' -o -name 'felt*.1.gz' \) -print 2>/dev/null)
[ -z "$leftovers" ] || fail "left after the purge: $leftovers"
echo "== purged; nothing of the package is left"
