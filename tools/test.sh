#!/usr/bin/env bash
# Builds everything and runs every test, with warnings as errors. Installs
# what the build and the tests need when it is missing. With
# FELT_SANITIZE=ON in the environment the build uses AddressSanitizer and
# UndefinedBehaviorSanitizer.
# Usage: tools/test.sh [build-directory]   (default build-test, apart from
# the build that a sysop installs from)
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
felt_install_packages build test
build=${1:-build-test}
sanitize=${FELT_SANITIZE:-OFF}
type=Release
[ "$sanitize" = ON ] && type=Debug
felt_choose_generator "$build"
# The benchmarks are built too, so that they keep compiling; they do not run.
cmake -S . -B "$build" "${felt_generator[@]}" -DCMAKE_BUILD_TYPE="$type" \
  -DFELT_SANITIZE="$sanitize" -DFELT_TESTS=ON -DFELT_WERROR=ON -DFELT_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j "$felt_jobs"
ctest --test-dir "$build" --output-on-failure -j "$felt_jobs"
