// The bulletins that feltrank should write for a list of shown players, built
// here from the layout rather than from the code under test.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace felt::testing {

// A shown player: the name and the score's number text (" 1000", "-250").
using BulletinRows = std::vector<std::pair<std::string, std::string>>;

// A player file of two players, The House with 1000 and Sam with 250, and
// the rows its bulletins show.
extern const std::string kTwoPlayerFile;
extern const BulletinRows kTwoPlayerRows;

// A configuration whose bulletin paths are `colour` and `plain`.
std::string config_with_bulletins(const std::string& colour, const std::string& plain);

// The plain-text bulletin: two zones in, the name, blanks to the next zone,
// the score in print style.
std::string plain_expected(const BulletinRows& rows);

// The colour bulletin: frame, title, heading and one row per player.
std::string colour_expected(const BulletinRows& rows);

}  // namespace felt::testing
