#!/usr/bin/env bash
# Builds the programs and runs the nightly job on a demo directory: fresh
# data files from feltwipe, then a sample configuration and a player file of
# a dozen players, the bulletins from feltrank, and both bulletins shown
# (the colour one converted from code page 437 for a UTF-8 terminal).
# Needs only a C++ compiler and CMake, and installs them when missing.
# Usage: tools/demo.sh [build-directory]
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
felt_install_packages build
build=${1:-build}
felt_choose_generator "$build"
cmake -S . -B "$build" "${felt_generator[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$felt_jobs" --target feltrank feltconf feltwipe
bin=$(cd "$build" && pwd)
demo=$build/demo
rm -rf "$demo" && mkdir -p "$demo"
cd "$demo"

echo "== feltwipe: fresh data files"
"$bin/feltwipe"
for file in PLAYERIN.DAT HISCORE.DAT; do
  echo "-- $file"
  tr -d '\r' <"$file"
done

echo
echo "== a season later: the sample configuration and a dozen players"
cp "$OLDPWD/examples/demo/FELT.CFG" "$OLDPWD/examples/demo/PLAYERIN.DAT" .
echo "-- FELT.CFG"
tr -d '\r' <FELT.CFG

echo
echo "== feltrank felt.cfg"
"$bin/feltrank" felt.cfg
echo "-- BULL.ASC (plain-text bulletin)"
tr -d '\r' <BULL.ASC
echo "-- BULL.ANS (colour bulletin, shown from code page 437)"
iconv -f CP437 -t UTF-8 <BULL.ANS | tr -d '\r'
echo "The files are in $demo."
