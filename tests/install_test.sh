#!/usr/bin/env bash
# Installs into a temporary prefix and checks that the three programs and
# their manual pages are there, that every page renders without a warning,
# and that programs and pages carry the project's version.
# Usage: tests/install_test.sh BUILD_DIR [EMULATOR...]  (a cross build's
# programs run under the emulator that follows the build directory)
set -euo pipefail
build=$1
shift
emulator=("$@")
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
status=0
for program in feltrank feltconf feltwipe; do
  if [ ! -x "$prefix/bin/$program" ]; then
    echo "missing program: $program"
    status=1
  fi
  page="$prefix/share/man/man1/$program.1"
  if [ ! -f "$page" ]; then
    echo "missing manual page: $program.1"
    status=1
    continue
  fi
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  if [ "$("${emulator[@]}" "$prefix/bin/$program" --version | head -n 1)" != "$program (Velvet Felt) $version" ]; then
    echo "$program --version does not say $version"
    status=1
  fi
  if ! grep -q "^\.TH .* \"Velvet Felt $version\" " "$page"; then
    echo "$program.1 does not carry version $version"
    status=1
  fi
  if [ -n "$warnings" ]; then
    echo "$program.1 renders with warnings:"
    echo "$warnings"
    status=1
  fi
done
exit $status
