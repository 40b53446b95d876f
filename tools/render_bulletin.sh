#!/usr/bin/env bash
# Regenerates docs/colour-bulletin.png, the colour bulletin of the demo as a
# caller's ANSI terminal shows it. Needs Debian's ansilove.
# Usage: tools/render_bulletin.sh [build-directory]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
source tools/packages.sh
felt_install_packages build render
bash tools/demo.sh "$build" >/dev/null
ansilove -q -c 80 -o docs/colour-bulletin.png "$build/demo/BULL.ANS"
echo "wrote docs/colour-bulletin.png"
