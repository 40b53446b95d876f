#!/usr/bin/env bash
# Builds the Debian package with CPack, installs it with dpkg, runs the
# installed programs on the demo directory, and removes the package again.
# Needs root for dpkg (CI runs as root; sudo otherwise).
# Usage: tools/package_test.sh [build-directory]
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
build=${1:-build-package}
as=()
[ "$(id -u)" -eq 0 ] || as=(sudo)

rm -rf "$build"
felt_choose_generator "$build"
cmake -S . -B "$build" "${felt_generator[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$felt_jobs" >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log"; exit 1; }
deb=$(ls "$build"/velvet-felt_"$version"_*.deb)
echo "== built $deb"
dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Architecture\|Depends\):/  \1:/p'

fail() { echo "package: $*" >&2; exit 1; }
expected_files=(
  ./usr/bin/feltrank ./usr/bin/feltconf ./usr/bin/feltwipe
  ./usr/share/man/man1/feltrank.1 ./usr/share/man/man1/feltconf.1 ./usr/share/man/man1/feltwipe.1
  ./usr/share/doc/velvet-felt/README.md ./usr/share/doc/velvet-felt/LICENSE
  ./usr/share/doc/velvet-felt/CHANGELOG.md
  ./usr/share/doc/velvet-felt/examples/felt-bulletins.sh
  ./usr/share/doc/velvet-felt/examples/felt-bulletins.cron
  ./usr/share/doc/velvet-felt/examples/felt-bulletins.service
  ./usr/share/doc/velvet-felt/examples/felt-bulletins.timer
  ./usr/share/doc/velvet-felt/examples/demo/FELT.CFG
  ./usr/share/doc/velvet-felt/examples/demo/PLAYERIN.DAT)
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for file in "${expected_files[@]}"; do
  grep -qxF "$file" <<<"$contents" || fail "$file is missing from the package"
done

cleanup() {
  "${as[@]}" dpkg -r velvet-felt >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
scratch=$(mktemp -d)
trap cleanup EXIT
"${as[@]}" dpkg -i "$deb" >/dev/null
echo "== installed"

# The installed programs, on a copy of the installed demo directory, give
# the same bulletins as the ones just built, byte for byte.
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

"${as[@]}" dpkg -r velvet-felt >/dev/null
for program in feltrank feltconf feltwipe; do
  [ ! -e "/usr/bin/$program" ] || fail "/usr/bin/$program is still there after dpkg -r"
done
echo "== removed"
