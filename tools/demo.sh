#!/usr/bin/env bash
# Builds the programs and runs the nightly job on a demo directory: fresh
# data files, a sample configuration and player file, then the bulletins.
# Usage: tools/demo.sh [build-directory]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target feltrank feltconf feltwipe
demo=demo
rm -rf "$demo" && mkdir -p "$demo"
cd "$demo"
"../$build/feltwipe"
echo "feltwipe wrote:"
ls -l
