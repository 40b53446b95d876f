#!/usr/bin/env bash
# Regenerates docs/colour-bulletin.png, the colour bulletin of the demo as a
# caller's ANSI terminal shows it. Needs Debian's ansilove.
# Usage: tools/render_bulletin.sh [build-directory]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
command -v ansilove >/dev/null || { echo "ansilove is missing: apt-get install ansilove" >&2; exit 1; }
bash tools/demo.sh "$build" >/dev/null
ansilove -q -c 80 -o docs/colour-bulletin.png "$build/demo/BULL.ANS"
echo "wrote docs/colour-bulletin.png"
