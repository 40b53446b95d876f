#!/bin/sh
# Writes the package's Debian changelog from CHANGELOG.md: an entry for each
# release, newest first as there, each paragraph and item of the release an
# item of the entry, signed on the release's date. The "Unreleased" section
# has no version and no date yet: it waits for its release.
#   ## 1.0.0 (2026-12-13)       velvet-felt (1.0.0) unstable; urgency=medium
#   - `feltwipe` writes fresh     * `feltwipe` writes fresh
#     data files.             ->    data files.
#                                -- NAME <ADDRESS>  Sun, 13 Dec 2026 12:00:00 +0000
# Usage: debian_changelog.sh CHANGELOG.md PACKAGE MAINTAINER OUTPUT
set -eu
awk -v package="$2" -v maintainer="$3" '
  function sign() {
    if (version != "") printf "\n -- %s  %s\n", maintainer, stamp
  }
  /^## / {
    sign()
    version = ""
    if ($2 == "Unreleased") next
    version = $2
    # Noon UTC: the same day in every time zone.
    command = "date -R -u -d \"" substr($3, 2, 10) " 12:00\""
    command | getline stamp
    close(command)
    if (started) print ""
    printf "%s (%s) unstable; urgency=medium\n\n", package, version
    started = 1
    paragraph = 0
    next
  }
  version == "" { next }
  /^$/ { paragraph = 0; next }
  /^- / { print "  * " substr($0, 3); paragraph = 1; next }
  paragraph { sub(/^ */, ""); print "    " $0; next }
  { print "  * " $0; paragraph = 1 }
  END { sign() }
' "$1" >"$4"
