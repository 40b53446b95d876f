// Fuzz target: `scan_single` over arbitrary text. It must give a finite
// value and an end inside the text, or fail with "Overflow" or "Type
// mismatch"; the value must not depend on what follows the end.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/failures.h"
#include "common/number_scan.h"
#include "fuzz/fuzz_support.h"

namespace felt::fuzz {

inline bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

inline int fuzz_scan_single(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  ScanResult result{};
  try {
    result = scan_single(text);
  } catch (const Failure& failure) {
    check(is_one_of(failure.number, {kOverflow, kTypeMismatch}),
          "the scanner raised an unexpected failure");
    return 0;
  }
  check(std::isfinite(result.value), "the scanner gave an infinity or a NaN");
  check(result.end <= text.size(), "the scanner ended beyond the text");
  // The scanner left the rest unread, so the number alone reads the same.
  try {
    ScanResult alone = scan_single(text.substr(0, result.end));
    check(same_bits(alone.value, result.value), "the number alone reads as another value");
    check(alone.end == result.end, "the number alone ends elsewhere");
  } catch (const Failure&) {
    check(false, "the number alone fails to scan");
  }
  return 0;
}

}  // namespace felt::fuzz
