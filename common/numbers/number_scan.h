// Reading a number from text: the field text of a number field becomes a
// single-precision value.
#pragma once

#include <cstddef>
#include <string_view>

namespace felt {

struct ScanResult {
  float value;
  std::size_t end;  // position just after the number (and its type suffix)
};

// Scans one number from the start of `text`: "12-10-2024" -> 12, ends at 2;
// "abc" -> 0, ends at 0; "&H1F" -> 31. Raises "Overflow" for a value beyond
// single precision and "Type mismatch" for a % or & suffix that the number
// does not admit ("12.5%").
//
// Blanks, tabs and line feeds before the number are skipped; inside a decimal
// number carriage returns too ("1 000" -> 1000), and those after it are read
// with it (" 1000 " ends at 6). At most 255 characters from the number's
// start are looked at, the suffix among them. The first 18 significant digits
// count; the value is the nearest double-precision value of the text, then
// the nearest single-precision value, ties to even both times
// ("16777217.0000000001" -> 16777216); below the range it is a zero with
// the text's sign ("-1E-50" -> -0), but a text without a significant digit
// reads as +0 ("-0"). When both failures apply, "Overflow" comes first
// ("1E39&"). A radix digit that would carry past 32 bits ends the number,
// which keeps the value of the digits before it and admits no % or &.
// The caller's floating-point settings neither change the result nor change.
ScanResult scan_single(std::string_view text);

}  // namespace felt
