#!/usr/bin/env bash
# Makes the Windows release, felt-<version>-windows-x86_64.zip: the three
# programs cross-built with MinGW-w64 (statically linked), the Windows
# manual and the nightly job script (packaging/windows/), the licence and
# the changelog, all text with CR LF line ends. The manual pages and the
# README speak of Linux (its paths, its drive C:, sed) and stay out. The version is the project's, from CMakeLists.txt.
# Usage: tools/windows_release.sh [build-directory [output-directory]]
#   (default build-windows; the zip goes into the build directory unless
#   an output directory is given). Prints the zip's path alone on standard
#   output; what the build says goes to standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
felt_install_packages build cross >&2
build=${1:-build-windows}
out=${2:-$build}
root=$PWD

version=$(sed -n 's/^project(felt VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "no version in CMakeLists.txt" >&2; exit 1; }
name=felt-$version-windows-x86_64

if [ ! -f "$build/CMakeCache.txt" ]; then
  felt_choose_generator "$build"
  cmake -S . -B "$build" "${felt_generator[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/x86_64-w64-mingw32.cmake" >/dev/null
fi
cmake --build "$build" -j "$felt_jobs" --target feltrank feltconf feltwipe >&2

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/$name"
for program in feltrank feltconf feltwipe; do
  cp "$build/$program.exe" "$stage/$name/"
done
# Text for Notepad, and for cmd, which misreads a script's labels without
# them: CR LF line ends.
crlf() { sed 's/$/\r/'; }
crlf <packaging/windows/felt-manual.txt >"$stage/$name/felt-manual.txt"
crlf <packaging/windows/felt-bulletins.cmd >"$stage/$name/felt-bulletins.cmd"
crlf <LICENSE >"$stage/$name/LICENSE.txt"
crlf <CHANGELOG.md >"$stage/$name/CHANGELOG.md"

mkdir -p "$out"
zip_path=$(cd "$out" && pwd)/$name.zip
rm -f "$zip_path"
(cd "$stage" && zip -q -X -r "$zip_path" "$name")
echo "$zip_path"
