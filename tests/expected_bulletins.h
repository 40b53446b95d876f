// The bulletins that feltrank should write for a list of shown players, built
// here from the layout rather than from the code under test.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace felt::testing {

// A shown player: the name and the score's number text (" 1000", "-250").
using BulletinRows = std::vector<std::pair<std::string, std::string>>;

// The plain-text bulletin: two zones in, the name, blanks to the next zone,
// the score in print style.
std::string plain_expected(const BulletinRows& rows);

// The colour bulletin: frame, title, heading and one row per player.
std::string colour_expected(const BulletinRows& rows);

}  // namespace felt::testing
