// The colour bulletin: a framed box of code page 437 double lines and ANSI
// colour sequences, indented 13 columns, for callers with colour terminals.
#pragma once

#include <string_view>

#include "rank/standings.h"

namespace felt {

// Writes 10 + `shown` lines to `path` on channel 2: the frame, the title
// (upper-cased, centred in the 48-column panel), "T O P    T E N", and one
// row per rank with the name (cut to 22, in the array too) left-aligned and
// the score text right-aligned in 12 columns. Raises the open and write-out
// failures of the path.
void write_colour_bulletin(std::string_view path, std::string_view title, Standings& standings,
                           float shown);

}  // namespace felt
