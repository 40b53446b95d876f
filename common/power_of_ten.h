// Scaling by powers of ten in the working precision (the 80-bit extended
// format, a 64-bit significand), as the number text and the scanner form them.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <limits>

namespace felt {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the working precision needs the 80-bit extended long double");

namespace power_of_ten_table {
#include "common/power_of_ten_table.inc"
}  // namespace power_of_ten_table

// 10^0 to 10^19, every power of ten a 64-bit unsigned integer holds.
constexpr std::array<std::uint64_t, 20> kIntegerPowersOfTen = [] {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t power = 1;
  for (auto& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

// The largest |k| that times_power_of_ten takes: 5 * 64 + 7 * 8 + 7.
constexpr int kMaxPowerOfTen = 383;

// The working-precision value nearest 0.1.
constexpr long double kNearestTenth = power_of_ten_table::kTenth;

// 1 - 922 * 2^-64, the fraction from which a digit string rounds up to 1 at
// its seventeenth digit.
constexpr long double kDigitThreshold = power_of_ten_table::kDigitThreshold;

// x times 10^k, formed by multiplying with at most three table constants, in
// this order: 10^(+-d0), 10^(+-8 * d1), 10^(+-64 * d2), where |k| = d0 + 8 * d1
// + 64 * d2; a zero digit multiplies by exactly 1, which is as good as
// skipping the step, and keeps the x87 code free of branches. Each constant is the value nearest
// the exact power and each product is rounded to the working precision, so the
// result is within 6 units in the last place of the exact product (relative
// error at most 6 * 2^-64). Needs |k| <= kMaxPowerOfTen and the working
// precision in force (number_precision.h).
inline long double times_power_of_ten(long double x, int k) noexcept {
  using namespace power_of_ten_table;
  assert(k >= -kMaxPowerOfTen && k <= kMaxPowerOfTen);
  const bool down = k < 0;
  const unsigned magnitude = static_cast<unsigned>(down ? -k : k);
  const unsigned units = magnitude % 8;
  const unsigned eights = magnitude / 8 % 8;
  const unsigned sixty_fours = magnitude / 64;
  // The order of the products is part of the result: each one rounds.
  return x * (down ? kTenDownUnits : kTenUpUnits)[units] *
         (down ? kTenDownEights : kTenUpEights)[eights] *
         (down ? kTenDownSixtyFours : kTenUpSixtyFours)[sixty_fours];
}

}  // namespace felt
