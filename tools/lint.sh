#!/usr/bin/env bash
# Checks that the code is formatted by .clang-format, that no module includes
# itself round a cycle nor a subsystem above its own (tools/include_lint.py),
# and that it passes the checks of .clang-tidy.
# Usage: tools/lint.sh [build-directory-for-clang]
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
build=${1:-build-tidy}
git ls-files -z '*.cc' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "format: clean"
python3 tools/include_lint.py
# clang-tidy reads the compile commands of a clang configuration, with the
# tests; nothing needs to be built for it.
felt_choose_generator "$build"
CC=clang CXX=clang++ cmake -S . -B "$build" "${felt_generator[@]}" -DCMAKE_BUILD_TYPE=Debug \
  -DFELT_TESTS=ON >/dev/null
run-clang-tidy -quiet -p "$build" -j "$felt_jobs" '/(common|rank|setup|wipe|tests)/' >"$build/tidy.log" 2>&1 || {
  grep -E '(warning|error):' "$build/tidy.log" | sort -u | head -50
  echo "clang-tidy: findings above"
  exit 1
}
echo "clang-tidy: clean"
