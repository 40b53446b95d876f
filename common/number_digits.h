// The sixteen-digit string of a single-precision value: its exact decimal
// expansion rounded half up at the seventeenth significant digit.
#pragma once

#include <cstdint>

namespace felt {

// Decimal digits d1 d2 ... dn (n = 1 to 16, dn not 0) and the last-digit
// exponent q: the value is the integer d1...dn times 10^q.
struct DigitString {
  std::uint8_t digits[16];
  int count;
  int exponent;
};

// The sixteen-digit string of `magnitude` (finite, greater than 0), trailing
// zeros removed: 0.1f (0.100000001490116119...) -> 1000000014901161, q = -16;
// 1000 -> 1, q = 3. Needs the working precision in force (number_precision.h).
DigitString sixteen_digits(float magnitude) noexcept;

}  // namespace felt
