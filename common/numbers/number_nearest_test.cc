/*
 * Checks the integer rounding routines against the hardware and the C library: nearest_single on a
 * table of edge cases and on random doubles against a float cast, nearest_single_of_quotient
 * against strtod's double cast to float, and nearest_double against strtod and at the ends of its
 * range. A false return must leave the output at its marker value 12.
 */
#include "common/numbers/number_nearest.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace felt {
namespace {

// A double and the float bit pattern it must round to, or the all-ones pattern for a false return.
struct SingleCase {
  const char* what;
  double wide;
  std::uint32_t bits;  // 0xFFFFFFFF: beyond the largest value
};

TEST(NearestSingle, RoundsToNearestTiesToEven) {
  constexpr std::uint32_t kBeyond = 0xFFFFFFFF;
  // 16777217 is 2^24 + 1, midway between the neighbouring floats 2^24 and 2^24 + 2, and the tie
  // goes to the even significand, 2^24. 0x1.ffffffp127 lies midway between the largest float and
  // 2^128, so that tie goes up and overflows.
  const SingleCase cases[] = {
      {"zero", 0.0, 0x00000000},
      {"negative zero", -0.0, 0x80000000},
      {"one", 1.0, 0x3F800000},
      {"tie to even below", 16777217.0, 0x4B800000},
      {"tie to even above", 16777219.0, 0x4B800002},
      {"just above a tie", 16777217.000000002, 0x4B800001},
      {"negative tie", -16777217.0, 0xCB800000},
      {"largest", 0x1.fffffep127, 0x7F7FFFFF},
      {"below the overflow tie", 0x1.ffffffp127 - 0x1p75, 0x7F7FFFFF},
      {"overflow tie", 0x1.ffffffp127, kBeyond},
      {"2^128", 0x1p128, kBeyond},
      {"infinity", std::numeric_limits<double>::infinity(), kBeyond},
      {"smallest normal", 0x1p-126, 0x00800000},
      {"largest subnormal rounds up to normal", 0x1.fffffffp-127, 0x00800000},
      {"largest subnormal", 0x1.fffffcp-127, 0x007FFFFF},
      {"smallest subnormal", 0x1p-149, 0x00000001},
      {"tie between subnormals", 0x1.8p-149, 0x00000002},
      {"2^-150 ties to zero", 0x1p-150, 0x00000000},
      {"above 2^-150", 0x1.000001p-150, 0x00000001},
      {"negative below 2^-150", -0x1p-151, 0x80000000},
      {"double subnormal", 0x1p-1074, 0x00000000},
  };
  for (const SingleCase& c : cases) {
    float narrow = 12.0f;
    const bool fits = nearest_single(c.wide, narrow);
    if (c.bits == kBeyond) {
      EXPECT_FALSE(fits) << c.what;
      EXPECT_EQ(narrow, 12.0f) << c.what;
    } else {
      EXPECT_TRUE(fits) << c.what;
      EXPECT_EQ(std::bit_cast<std::uint32_t>(narrow), c.bits)
          << c.what << ": got " << std::hex << std::bit_cast<std::uint32_t>(narrow);
    }
  }
}

// The hardware conversion rounds to nearest by default: the integer rounding
// must agree with it everywhere.
TEST(NearestSingle, AgreesWithTheHardwareConversion) {
  std::mt19937_64 random(31);
  for (int i = 0; i < 200000; ++i) {
    double wide = std::bit_cast<double>(random());
    // Mostly within or near the single-precision range.
    int exponent;
    // Three draws in four keep frexp's sign and significand but rescale to a magnitude from 2^-171
    // to below 2^149, around the single range. The rest keep every raw exponent.
    if (i % 4 != 0)
      wide = std::ldexp(std::frexp(wide, &exponent), static_cast<int>(random() % 320) - 170);
    if (std::isnan(wide)) continue;
    const float expected = static_cast<float>(wide);
    float narrow = 0;
    const bool fits = nearest_single(wide, narrow);
    // The cast gives infinity where the single range is exceeded, and exactly there nearest_single
    // must return false.
    ASSERT_EQ(fits, !std::isinf(expected)) << wide;
    if (fits) {
      ASSERT_EQ(std::bit_cast<std::uint32_t>(narrow), std::bit_cast<std::uint32_t>(expected))
          << std::hexfloat << wide;
    }
  }
}

// Straight to single precision, as through the nearest double: the cast of
// strtod's double rounds to nearest by default.
TEST(NearestSingle, QuotientsAgreeWithTheRouteThroughDouble) {
  std::mt19937_64 random(33);
  for (int i = 0; i < 300000; ++i) {
    const int bits = 1 + static_cast<int>(random() % 24);
    // For 24 bits the sum can reach 2^24, which the mask turns into 0. That draw is skipped, since
    // numerators run from 1 to 2^24 - 1.
    const std::uint32_t numerator =
        static_cast<std::uint32_t>(1 + (random() >> (64 - bits))) & 0xFFFFFF;
    if (numerator == 0) continue;
    const int places = 1 + static_cast<int>(random() % 8);
    const std::string text = std::to_string(numerator) + "E-" + std::to_string(places);
    // strtod rounds the quotient to a double and the cast rounds that to a float: this two-step
    // route is what the direct quotient must equal.
    const float expected = static_cast<float>(std::strtod(text.c_str(), nullptr));
    ASSERT_EQ(nearest_single_of_quotient(numerator, places), expected) << text;
  }
  EXPECT_EQ(nearest_single_of_quotient(1234, 1), 123.4f);
  // The ends: the largest numerator at the most places, and the smallest quotient of all.
  EXPECT_EQ(nearest_single_of_quotient(16777215, 8), 0.16777215f);
  EXPECT_EQ(nearest_single_of_quotient(1, 8), 1e-8f);
}

TEST(NearestDouble, ScaledDigitsAgreeWithTheLibrary) {
  struct Case {
    std::uint64_t digits;
    int power;
  };
  const Case cases[] = {
      {100000000000000000, -17},                              // 1
      {900719925474099300, -2},                               // 2^53 + 1: a tie, to even
      {900719925474099500, -2},                               // 2^53 + 3: a tie, up to even
      {179769313486231570, 291},                              // the largest double
      {179769313486231580, 291},                              // below the overflow threshold
      {179769313486231581, 291},                              // above it: overflow
      {949467622796530000, -49},                              // near a double midpoint
      {589394621181880000, -43}, {100000000000000000, -317},  // 1E-300
  };
  for (const Case& c : cases) {
    const std::string text = std::to_string(c.digits) + "E" + std::to_string(c.power);
    const double expected = std::strtod(text.c_str(), nullptr);
    double wide = 12;
    const bool fits = nearest_double(c.digits, c.power, wide);
    EXPECT_EQ(fits, !std::isinf(expected)) << text;
    // On overflow wide keeps its marker; otherwise it equals strtod's double exactly.
    EXPECT_EQ(wide, std::isinf(expected) ? 12 : expected) << text;
  }
  // The ends of the range: far beyond the largest double, far below the
  // smallest.
  double wide = 12;
  // 10^17 * 10^314 is 10^331, far above the largest double, which is about 1.8 * 10^308.
  EXPECT_FALSE(nearest_double(100000000000000000, 314, wide));
  EXPECT_EQ(wide, 12);
  // 10^-329 lies below 2^-1075, so it becomes positive zero, with all bits clear.
  EXPECT_TRUE(nearest_double(100000000000000000, -346, wide));
  EXPECT_EQ(std::bit_cast<std::uint64_t>(wide), 0u);
  EXPECT_TRUE(nearest_double(494065645841246544, -341, wide));
  EXPECT_EQ(std::bit_cast<std::uint64_t>(wide), 1u);  // the smallest subnormal double
}

}  // namespace
}  // namespace felt
