#!/usr/bin/env bash
# Installs into a temporary prefix and checks that the three programs and
# their manual pages are there, and that every page renders without a
# warning. Usage: tests/install_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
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
  if [ -n "$warnings" ]; then
    echo "$program.1 renders with warnings:"
    echo "$warnings"
    status=1
  fi
done
exit $status
