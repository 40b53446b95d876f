#!/usr/bin/env bash
# Renders a colour bulletin to a PNG picture as a caller's ANSI terminal
# shows it (80 columns, code page 437), with Debian's ansilove. Without an
# argument it builds the demo (tools/demo.sh, in build/) and renders the
# demo's bulletin to docs/colour-bulletin.png, the README's picture.
# Usage: tools/render_bulletin.sh [BULLETIN [PICTURE]]
# (PICTURE defaults to the bulletin's name with .png added: BULL.ANS.png)
set -euo pipefail
repository=$(cd "$(dirname "$0")/.." && pwd)
source "$repository/tools/packages.sh"
felt_install_packages render
if [ $# -eq 0 ]; then
  bash "$repository/tools/demo.sh" "$repository/build" >/dev/null
  bulletin=$repository/build/demo/BULL.ANS
  picture=$repository/docs/colour-bulletin.png
else
  bulletin=$1
  picture=${2:-$1.png}
fi
[ -f "$bulletin" ] || { echo "render_bulletin.sh: no bulletin $bulletin" >&2; exit 1; }
ansilove -q -c 80 -o "$picture" "$bulletin"
echo "wrote $picture"
