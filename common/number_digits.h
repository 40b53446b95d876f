// The leading digits of a single-precision value's sixteen-digit string: its
// exact decimal expansion rounded half up at the seventeenth significant digit.
#pragma once

#include <cstdint>

namespace felt {

// The first eight digits of the sixteen-digit string as an integer from 10^7
// to 10^8 - 1, and the power of ten of the eighth of them. Nothing after the
// eighth digit of that string can change a number text.
struct LeadingDigits {
  std::uint32_t digits;
  int exponent;
};

// For a finite magnitude greater than 0: 0.1f (0.100000001490116119...) ->
// 10000000, -8; 1000 -> 10000000, -4; 1234567.5 -> 12345675, -1. Computes in
// the working precision and leaves the caller's settings as they were.
LeadingDigits leading_digits(float magnitude) noexcept;

}  // namespace felt
