#include "common/power_of_ten.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/number_precision.h"

namespace felt {
namespace {

// The C library reads long doubles correctly rounded: each table power must
// be the one it reads for "1E<k>".
TEST(PowerOfTen, TableHoldsTheNearestValues) {
  WorkingPrecision precision;
  for (int d = 1; d <= 7; ++d) {
    for (int step : {1, 8, 64}) {
      if (step == 64 && d > 5) continue;
      for (int sign : {1, -1}) {
        const int k = sign * d * step;
        const std::string text = "1E" + std::to_string(k);
        const long double expected = std::strtold(text.c_str(), nullptr);
        EXPECT_EQ(times_power_of_ten(1.0L, k), expected) << text;
      }
    }
  }
  EXPECT_EQ(kNearestTenth, std::strtold("0.1", nullptr));
  EXPECT_EQ(kDigitThreshold, 1.0L - 922.0L * 0x1p-64L);
}

// 10^k for every k is formed from at most three constants, in a fixed
// order; the exact powers of ten stay exact.
TEST(PowerOfTen, ExactPowersAndProducts) {
  WorkingPrecision precision;
  long double exact = 1.0L;
  for (int k = 0; k <= 27; ++k) {
    // 10^k fits 64 bits up to 10^27, and is then a product of exact entries
    // (10^1 to 10^7 times 10^8, 10^16 or 10^24), exact itself.
    EXPECT_EQ(times_power_of_ten(1.0L, k), exact) << "10^" << k;
    exact *= 10;
  }
  // 10^-346 and 10^314, the ends of the scanner's range, are products of
  // three constants and still within a few units of the exact power.
  EXPECT_NEAR(static_cast<double>(times_power_of_ten(1.0L, 314) / std::strtold("1E314", nullptr)),
              1.0, 1e-17);
  EXPECT_NEAR(static_cast<double>(times_power_of_ten(1.0L, -346) / std::strtold("1E-346", nullptr)),
              1.0, 1e-17);
}

}  // namespace
}  // namespace felt
