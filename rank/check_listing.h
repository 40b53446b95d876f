// What `feltrank --check` shows on standard output when the run it checked
// would succeed: the files that the run reads and writes, each with its path
// on the host, then the top ten. For example
//   Configuration: FELT.CFG, read from /srv/bbs/felt/FELT.CFG
//   Player file: PLAYERIN.DAT, 2 players, read from /srv/bbs/felt/PLAYERIN.DAT
//   Plain-text bulletin: BULL.ASC, replaces /srv/bbs/felt/BULL.ASC
//   Colour bulletin: BULL.ANS, new /srv/bbs/felt/BULL.ANS
//   1. The House  1000
//   2. Sam  250
#pragma once

#include <string>
#include <string_view>

#include "common/files/output_check.h"
#include "rank/standings.h"

namespace felt {

// A file that the run reads: its path as given, and where the host has it.
struct ListedFile {
  std::string_view given;  // as the configuration or the program names it
  std::string_view host;   // the path on the host
};

struct CheckedRun {
  ListedFile configuration;
  ListedFile player_file;
  int players = 0;  // the records read
  std::string_view plain_given;
  OutputTarget plain;
  std::string_view colour_given;
  OutputTarget colour;
};

// The listing, lines ended by line feeds. Paths as given and names are
// shown as `shown_text` shows text from a file; host paths as they are.
// A bulletin is `new`, `replaces` an existing file, or is written into a
// device, a FIFO or standard output. The top ten are the first `shown`
// ranks of `standings` (ranked), each as "rank. name score-text", the score
// text as the bulletins print it (" 1000", "-250").
std::string check_listing(const CheckedRun& run, Standings& standings, float shown);

}  // namespace felt
