// The plain-text bulletin: the title and the top players in print zones.
#pragma once

#include <string_view>

#include "rank/standings.h"

namespace felt {

// Writes 3 + `shown` lines to `path` on channel 3: an empty line, the title
// two print zones in, an empty line, then one line per rank with the name
// (never cut) and the score in print zones. Raises the open and write-out
// failures of the path.
void write_plain_bulletin(std::string_view path, std::string_view title, Standings& standings,
                          float shown);

}  // namespace felt
