/*
 * Turns failure numbers into their report texts and raises failures. `raise_failure` checks the
 * range 1 to 255 and throws a `Failure` carrying the number. `failure_text` scans a fixed table of
 * number and text pairs, and any number that is not listed falls back to "Unprintable error".
 */
#include "common/failures/failures.h"

#include <array>
#include <cassert>

namespace felt {
namespace {

// One row of the table, with a number from 1 to 255 and its report text.
struct FailureEntry {
  int number;
  std::string_view text;
};

// Numbers missing here are reported as "Unprintable error".
constexpr std::array<FailureEntry, 44> kFailureTable{{
    {2, "Syntax error"},
    {3, "RETURN without GOSUB"},
    {4, "Out of DATA"},
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {9, "Subscript out of range"},
    {10, "Duplicate definition"},
    {11, "Division by zero"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {16, "String formula too complex"},
    {19, "No RESUME"},
    {20, "RESUME without error"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {27, "Out of paper"},
    {39, "CASE ELSE expected"},
    {40, "Variable required"},
    {50, "FIELD overflow"},
    {51, "Internal error"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {56, "FIELD statement active"},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {59, "Bad record length"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {63, "Bad record number"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {69, "Communication-buffer overflow"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {73, "Advanced feature unavailable"},
    {74, "Rename across disks"},
    {75, "Path/File access error"},
    {76, "Path not found"},
    {255, "Unprintable error"},
}};

}  // namespace

// The range check is an assert, so it is compiled out when NDEBUG is defined and any number is
// then thrown unchecked.
void raise_failure(int number) {
  assert(number >= 1 && number <= 255);
  throw Failure{number};
}

// Scans the table row by row, so 53 gives "File not found" and 8, which has no row, falls through.
std::string_view failure_text(int number) {
  for (const FailureEntry& entry : kFailureTable) {
    if (entry.number == number) return entry.text;
  }
  // This matches row 255's own text, so 255 and any unlisted number report alike.
  return "Unprintable error";
}

}  // namespace felt
