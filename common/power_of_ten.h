// Scaling by powers of ten in the working precision (the 80-bit extended
// format, a 64-bit significand), as the number text and the scanner form them.
#pragma once

#include <limits>

namespace felt {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the working precision needs the 80-bit extended long double");

// The largest |k| that times_power_of_ten takes: 5 * 64 + 7 * 8 + 7.
constexpr int kMaxPowerOfTen = 383;

// x times 10^k, formed by multiplying with at most three table constants, in
// this order: 10^(+-d0), 10^(+-8 * d1), 10^(+-64 * d2), where |k| = d0 + 8 * d1
// + 64 * d2; a zero digit skips its step. Each constant is the value nearest
// the exact power and each product is rounded to the working precision, so the
// result is within 6 units in the last place of the exact product.
// Needs |k| <= kMaxPowerOfTen and the working precision in force (see
// number_precision.h).
long double times_power_of_ten(long double x, int k) noexcept;

// The working-precision value nearest 0.1.
long double nearest_tenth() noexcept;

// 1 - 922 * 2^-64, the fraction from which a digit string rounds up to 1 at
// its seventeenth digit.
long double digit_threshold() noexcept;

}  // namespace felt
