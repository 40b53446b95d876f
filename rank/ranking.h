// Ranking the loaded players.
#pragma once

#include "rank/standings.h"

namespace felt {

// Orders the loaded records by score, highest first; equal scores keep
// their file order. Only names and scores move: ident(k) and date(k) stay
// those of record k.
void rank_standings(Standings& standings);

// The same for the first `places` ranks only, which is all the bulletins
// show: ranks 1 to `places` (at most the loaded count) get the names and
// scores that `rank_standings` puts there; the later ranks hold the other
// loaded names and scores, each with its score, in no particular order.
void rank_leaders(Standings& standings, int places);

}  // namespace felt
