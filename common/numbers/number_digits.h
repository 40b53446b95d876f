// The leading digits of a single-precision value's exact decimal expansion.
#pragma once

#include <cstdint>

namespace felt {

// The first eight significant digits of the exact expansion, cut (not
// rounded), as an integer from 10^7 to 10^8 - 1, and the power of ten of the
// eighth of them. The number text rounds the seven shown by the eighth. Its
// rule rounds at the seventeenth digit first, which would change the text
// only where a 4 in the eighth place is followed by eight nines and a digit
// of 5 or more; for no float does it: the exhaustive check
// (bench/number_text_exhaustive.cc) compares every float's text with the
// rule's.
struct LeadingDigits {
  std::uint32_t digits;
  int exponent;
};

// For a finite magnitude greater than 0: 0.1f (0.100000001490116119...) ->
// 10000000, -8; 1000 -> 10000000, -4; 1234567.5 -> 12345675, -1;
// 2/3 (0.666666686534881591...) -> 66666668, -8. Integer arithmetic only,
// so every processor gives the same digits.
LeadingDigits leading_digits(float magnitude) noexcept;

}  // namespace felt
