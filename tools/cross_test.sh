#!/usr/bin/env bash
# Cross-builds the programs and their tests for 64-bit ARM (aarch64), 32-bit
# ARM (armhf) and 32-bit x86 (i686) with Debian's cross compilers, runs every
# test under qemu-user, and compares each processor's digest (the number
# texts, their read-back and the demo bulletins: tools/felt_digest.cc) with
# this machine's. Any failed test or differing digest fails the run.
# Needs g++-aarch64-linux-gnu, g++-arm-linux-gnueabihf, g++-i686-linux-gnu,
# qemu-user and libgtest-dev.
# Usage: tools/cross_test.sh [aarch64|armhf|i686 ...]   (default: all three)
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
felt_install_packages build test cross
jobs=$felt_jobs
native=${FELT_NATIVE_BUILD:-build}
declare -A triples=([aarch64]=aarch64-linux-gnu [armhf]=arm-linux-gnueabihf
                    [i686]=i686-linux-gnu)
declare -A emulators=([aarch64]=qemu-aarch64 [armhf]=qemu-arm [i686]=qemu-i386)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(aarch64 armhf i686)

# digest <build-directory> [emulator command...]: feltrank on a copy of the
# demo directory, then the digest of its bulletins.
digest() {
  local build scratch
  build=$(cd "$1" && pwd)
  shift
  scratch=$(mktemp -d)
  cp examples/demo/* "$scratch"
  (cd "$scratch" && "$@" "$build/feltrank" felt.cfg >/dev/null)
  "$@" "$build/felt_digest" "$scratch/BULL.ASC" "$scratch/BULL.ANS"
  rm -rf "$scratch"
}

felt_choose_generator "$native"
cmake -S . -B "$native" "${felt_generator[@]}" -DCMAKE_BUILD_TYPE=Release -DFELT_TESTS=ON \
  -DFELT_WERROR=ON >/dev/null
cmake --build "$native" -j "$jobs" --target feltrank felt_digest
expected=$(digest "$native")
echo "x86-64 digest: $expected"

failed=0
for target in "${targets[@]}"; do
  triple=${triples[$target]:?unknown target $target}
  build=build-$target
  echo "== $target"
  felt_choose_generator "$build"
  cmake -S . -B "$build" "${felt_generator[@]}" -DCMAKE_BUILD_TYPE=Release -DFELT_TESTS=ON \
    -DFELT_WERROR=ON -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/$triple.cmake" >/dev/null
  cmake --build "$build" -j "$jobs"
  ctest --test-dir "$build" --output-on-failure -j "$jobs" || failed=1
  actual=$(digest "$build" "${emulators[$target]}")
  if [ "$actual" = "$expected" ]; then
    echo "$target digest: $actual (the same)"
  else
    echo "$target digest: $actual, differs from x86-64's $expected"
    failed=1
  fi
done
exit "$failed"
