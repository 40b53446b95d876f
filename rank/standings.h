// The standings of the bulletin maker: every player record of the player
// file, held in four parallel arrays indexed from 1 (element 0 is unused).
#pragma once

#include <string>

#include "common/services/arrays.h"

namespace felt {

struct Standings {
  TextArray ident;
  TextArray name;
  TextArray date;
  NumberArray score;
  float count = 0;        // the record count N of the header
  int loaded = 0;         // the records read: the largest whole number not above N
  std::string host_path;  // where the player file was found on the host
};

// Reads `playerin.dat` from the working directory: the header (a text, a
// text, the record count N), then N records of ident, name, date and score.
// Raises "File not found", "Bad record number" for a file whose first line
// feed has no carriage return before it, "Input past end of file" when
// records run out, "Overflow" for a count that rounds above 32767,
// "Subscript out of range" for one below 0 or above 16383, "Out of memory"
// when the arrays do not fit, and the scanner's failures for a score ("Type
// mismatch", "Overflow"). The diagnostic of a failure while the file is read
// names the record and the line, and that of the count the most players
// that fit.
void load_standings(Standings& standings);

}  // namespace felt
