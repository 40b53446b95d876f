// Ranking the loaded players.
#pragma once

#include "rank/standings.h"

namespace felt {

// Orders the loaded records by score, highest first; equal scores keep
// their file order. Only names and scores move: ident(k) and date(k) stay
// those of record k.
void rank_standings(Standings& standings);

}  // namespace felt
