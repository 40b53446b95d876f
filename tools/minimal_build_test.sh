#!/usr/bin/env bash
# Shows that the demo needs neither GoogleTest nor libvterm nor pkg-config:
# it runs tools/demo.sh with all three hidden from CMake, then checks that
# a configure that does need one of them stops with the package to install.
# Usage: tools/minimal_build_test.sh [build-directory]
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
build=${1:-build-minimal}
hidden=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
        -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON)
# pkg-config finds nothing where it looks.
export PKG_CONFIG_LIBDIR=/nonexistent PKG_CONFIG_PATH=

rm -rf "$build"
felt_choose_generator "$build"
cmake -S . -B "$build" "${felt_generator[@]}" --no-warn-unused-cli "${hidden[@]}" >/dev/null
bash tools/demo.sh "$build" >"$build.log" 2>&1 || { cat "$build.log"; exit 1; }
rm -f "$build.log"
for bulletin in BULL.ASC BULL.ANS; do
  [ -s "$build/demo/$bulletin" ] || { echo "the demo wrote no $bulletin"; exit 1; }
done
echo "demo with the test libraries hidden: works"

# configure_names OPTIONS... PACKAGE: configuring with OPTIONS fails and
# names PACKAGE.
configure_names() {
  local package=${*: -1}
  local scratch
  scratch=$(mktemp -d)
  if cmake -S . -B "$scratch" "${@:1:$#-1}" >"$scratch.log" 2>&1; then
    echo "configure with ${*:1:$#-1} did not fail"
    rm -rf "$scratch" "$scratch.log"
    return 1
  fi
  if ! grep -q "install $package" "$scratch.log"; then
    echo "configure with ${*:1:$#-1} failed without naming $package:"
    cat "$scratch.log"
    rm -rf "$scratch" "$scratch.log"
    return 1
  fi
  echo "configure without it names: install $package"
  rm -rf "$scratch" "$scratch.log"
}
configure_names "${hidden[@]}" -DFELT_TESTS=ON libgtest-dev
configure_names -DFELT_TESTS=ON -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON pkg-config
configure_names -DFELT_TESTS=ON libvterm-dev
configure_names "${hidden[@]}" -DFELT_BENCHMARKS=ON libbenchmark-dev
