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
ScanResult scan_single(std::string_view text);

}  // namespace felt
