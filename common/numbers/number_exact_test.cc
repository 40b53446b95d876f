/*
 * Checks exact_double in three ways: a table of range edges and ties, with each row confirmed
 * against strtod too; random digits over every allowed power, against strtod and against
 * nearest_double; and exact midpoints between neighbouring doubles. A false return and an infinite
 * strtod result both map to one sentinel, so overflow compares like any other result.
 */
#include "common/numbers/number_exact.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "common/numbers/number_nearest.h"
#include "common/numbers/number_sweep.h"

namespace felt {
namespace {

// All 64 bits set is a NaN's pattern, which exact_double never builds and strtod never gives for
// these digits, so it can stand for overflow on both sides.
constexpr std::uint64_t kOverflow = 0xFFFFFFFFFFFFFFFF;  // no double: false

// The bits of the double nearest digits * 10^power by the C library's
// correctly rounded strtod, or kOverflow.
std::uint64_t library_bits(std::uint64_t digits, int power) {
  // For example 900719925474099300e-2, the exponent form strtod reads.
  const std::string text = std::to_string(digits) + "e" + std::to_string(power);
  const double wide = std::strtod(text.c_str(), nullptr);
  return std::isinf(wide) ? kOverflow : std::bit_cast<std::uint64_t>(wide);
}

std::uint64_t exact_bits(std::uint64_t digits, int power) {
  // 12 is a marker: on a false return exact_double must leave `wide` as it was, which the check
  // below catches.
  double wide = 12;
  if (!exact_double(digits, power, wide)) {
    EXPECT_EQ(wide, 12) << digits << "e" << power << ": touched on overflow";
    return kOverflow;
  }
  return std::bit_cast<std::uint64_t>(wide);
}

TEST(ExactDouble, EdgesOfTheRangeAndTies) {
  const struct {
    const char* what;
    std::uint64_t digits;
    int power;
    std::uint64_t bits;
  } cases[] = {
      {"one", 100000000000000000, -17, 0x3FF0000000000000},
      {"2^53 + 1, a tie, to even below", 900719925474099300, -2, 0x4340000000000000},
      {"2^53 + 3, a tie, to even above", 900719925474099500, -2, 0x4340000000000002},
      {"a tie at 2^57", 245367848078147600, 0, 0x438B3DC610000000},
      {"0.1", 100000000000000000, -18, 0x3FB999999999999A},
      {"the largest double", 179769313486231570, 291, 0x7FEFFFFFFFFFFFFF},
      {"below the overflow threshold", 179769313486231580, 291, 0x7FEFFFFFFFFFFFFF},
      {"above it", 179769313486231581, 291, kOverflow},
      {"far beyond", 100000000000000000, 314, kOverflow},
      {"the smallest normal", 222507385850720138, -325, 0x0010000000000000},
      {"the largest subnormal", 222507385850720088, -325, 0x000FFFFFFFFFFFFF},
      {"just below the midpoint of the two", 222507385850720113, -325, 0x000FFFFFFFFFFFFF},
      {"just above it", 222507385850720114, -325, 0x0010000000000000},
      {"the smallest subnormal", 494065645841246544, -341, 0x0000000000000001},
      {"just below 2^-1075, half of it", 247032822920623272, -341, 0x0000000000000000},
      {"just above", 247032822920623273, -341, 0x0000000000000001},
      {"just below three halves of it", 741098468761869816, -341, 0x0000000000000001},
      {"just above", 741098468761869817, -341, 0x0000000000000002},
      {"far below", 100000000000000000, -346, 0x0000000000000000},
      {"the ends of the product's powers", 999999999999999999, -64, 0x366244CE242C5561},
      {"", 999999999999999999, 24, 0x48A6F578C4E0A061},
      {"and just past them", 999999999999999999, -65, 0x362D3AE36D13BBCE},
      {"", 999999999999999999, 25, 0x48DCB2D6F618C879},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(exact_bits(c.digits, c.power), c.bits)
        << c.what << ": " << c.digits << "e" << c.power << std::hex;
    // The same row goes through strtod, so the expected bits in the table are themselves confirmed
    // by the library.
    EXPECT_EQ(library_bits(c.digits, c.power), c.bits)
        << c.what << ": the table row itself, " << c.digits << "e" << c.power << std::hex;
  }
}

// Random digits over the whole range of powers, the ends weighted, against
// the library; and within the product's powers, the product's way
// (nearest_double) against the exact one.
TEST(ExactDouble, AgreesWithTheLibraryAndTheProduct) {
  std::mt19937_64 random(51);
  const std::size_t count = testing::sweep_count(40000);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t digits = 100000000000000000 + random() % 900000000000000000;
    int power;
    // Cycling i through four bands gives each band a quarter of the draws, so the narrow ends are
    // not left to a uniform draw over 661 powers.
    switch (i % 4) {
      case 0:
        // -346 plus 0 to 660 reaches every allowed power up to 314.
        power = -346 + static_cast<int>(random() % 661);
        break;
      case 1:
        power = -346 + static_cast<int>(random() % 12);  // subnormals and zero
        break;
      case 2:
        power = 285 + static_cast<int>(random() % 12);  // the overflow threshold
        break;
      default:
        power = -66 + static_cast<int>(random() % 93);  // the product's powers and past them
        break;
    }
    const std::uint64_t exact = exact_bits(digits, power);
    ASSERT_EQ(exact, library_bits(digits, power)) << digits << "e" << power;
    double wide = 0;
    // Outside -64 to 24 nearest_double itself falls back to exact_double, so only powers from -64
    // to 24 compare two different routes.
    const bool fits = nearest_double(digits, power, wide);
    ASSERT_EQ(fits ? std::bit_cast<std::uint64_t>(wide) : kOverflow, exact)
        << digits << "e" << power;
  }
}

// Exact midpoints between neighbouring doubles from 2^57 to 2^59, integers
// of 18 digits: ties, to the even neighbour.
TEST(ExactDouble, TiesBetweenDoublesGoToTheEvenOne) {
  std::mt19937_64 random(52);
  for (int i = 0; i < 20000; ++i) {
    const int spacing_bits = 5 + i % 3;  // doubles from 2^57 to 2^60
    const std::uint64_t base = (std::uint64_t{1} << (52 + spacing_bits)) + (random() >> 8);
    const std::uint64_t step = std::uint64_t{1} << spacing_bits;
    // Clearing the low bits of base finds a double, and half a step above it is the midpoint to
    // the next one. With step 32, base 2^57 + 45 gives 2^57 + 48.
    const std::uint64_t tie = (base & ~(step - 1)) + step / 2;
    if (tie < 100000000000000000 || tie >= 1000000000000000000) continue;
    // Power 0 makes the tie itself the 18-digit significand that exact_double requires.
    ASSERT_EQ(exact_bits(tie, 0), library_bits(tie, 0)) << tie;
  }
}

}  // namespace
}  // namespace felt
