#!/usr/bin/env bash
# Builds everything and runs every test. With FELT_SANITIZE=ON in the
# environment the build uses AddressSanitizer and UndefinedBehaviorSanitizer.
# Usage: tools/test.sh [build-directory]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
sanitize=${FELT_SANITIZE:-OFF}
type=Release
[ "$sanitize" = ON ] && type=Debug
# The benchmarks are built too, so that they keep compiling; they do not run.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DFELT_SANITIZE="$sanitize" \
  -DFELT_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
