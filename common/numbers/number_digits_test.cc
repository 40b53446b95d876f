#include "common/numbers/number_digits.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "common/numbers/number_reference.h"
#include "common/numbers/number_sweep.h"

namespace felt {
namespace {

void expect_exact_leading_digits(float magnitude) {
  const reference::ExactDigits exact = reference::exact_digits(magnitude, 8);
  const LeadingDigits ours = leading_digits(magnitude);
  EXPECT_EQ(ours.digits, std::stoul(exact.digits))
      << "bits " << std::hex << std::bit_cast<std::uint32_t>(magnitude);
  EXPECT_EQ(ours.exponent, exact.first_power - 7)
      << "bits " << std::hex << std::bit_cast<std::uint32_t>(magnitude);
}

TEST(LeadingDigits, CutNotRounded) {
  const struct {
    float value;
    std::uint32_t digits;
    int exponent;
  } cases[] = {
      {0.1f, 10000000, -8},         // 0.100000001490116119...
      {1000.0f, 10000000, -4},      // an integer, exact
      {1234567.5f, 12345675, -1},   // the eighth digit decides the text
      {2.0f / 3.0f, 66666668, -8},  // 0.666666686534881591...
      {0.99999994f, 99999994, -8},  // 0.999999940395...
      {16777216.0f, 16777216, 0},
      {1e10f, 10000000, 3},  // 10^10 exactly: no unit too many
      {std::numeric_limits<float>::max(), 34028234, 31},
      {std::numeric_limits<float>::denorm_min(), 14012984, -52},
  };
  for (const auto& c : cases) {
    const LeadingDigits digits = leading_digits(c.value);
    EXPECT_EQ(digits.digits, c.digits) << static_cast<double>(c.value);
    EXPECT_EQ(digits.exponent, c.exponent) << static_cast<double>(c.value);
  }
}

// Each binade's ends, where the power of ten is chosen from the binary
// exponent, exact powers of ten, and random values, against the exact
// expansion. The exhaustive check covers every float.
TEST(LeadingDigits, AgreeWithTheExactExpansion) {
  for (std::uint32_t biased = 0; biased < 255; ++biased) {
    for (std::uint32_t fraction : {0u, 1u, 0x400000u, 0x7FFFFEu, 0x7FFFFFu}) {
      const std::uint32_t bits = biased << 23 | fraction;
      if (bits != 0) expect_exact_leading_digits(std::bit_cast<float>(bits));
    }
  }
  float power = 1;
  for (int k = 0; k <= 10; ++k, power *= 10) expect_exact_leading_digits(power);
  std::mt19937 random(41);
  const std::size_t count = testing::sweep_count(200000);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t bits = 1 + random() % 0x7F7FFFFFu;
    expect_exact_leading_digits(std::bit_cast<float>(bits));
  }
}

}  // namespace
}  // namespace felt
