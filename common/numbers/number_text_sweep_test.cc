// Randomised, boundary-heavy comparison of number_text with the exact
// reference, and of the reference itself with the C library's exact decimal
// expansion.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "common/numbers/number_reference.h"
#include "common/numbers/number_sweep.h"
#include "common/numbers/number_text.h"

namespace felt {
namespace {

using testing::sweep_count;

// The first 17 significant digits and the exponent, as printf gives them
// from the full expansion (at most 112 significant digits for a float).
reference::ExactDigits printf_digits(float magnitude) {
  char buffer[200];
  std::snprintf(buffer, sizeof buffer, "%.130e", static_cast<double>(magnitude));
  std::string text(buffer);
  const std::size_t e = text.find('e');
  std::string digits = text.substr(0, 1) + text.substr(2, 16);
  return {digits, std::stoi(text.substr(e + 1))};
}

TEST(NumberTextSweep, ReferenceAgreesWithTheLibraryExpansion) {
  std::mt19937 random(11);
  const std::size_t count = sweep_count(100000);
  for (std::size_t i = 0; i < count; ++i) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random() % 0x7F800000u));
    if (value == 0) continue;
    const reference::ExactDigits ours = reference::exact_digits(value, 17);
    const reference::ExactDigits library = printf_digits(value);
    ASSERT_EQ(ours.digits, library.digits) << std::bit_cast<std::uint32_t>(value);
    ASSERT_EQ(ours.first_power, library.first_power) << std::bit_cast<std::uint32_t>(value);
  }
}

class TextChecker {
 public:
  void check(float value) {
    ++checked_;
    const std::string expected = reference::number_text(value);
    const NumberText text = number_text(value);
    const std::string_view actual = text.view();
    if (actual != expected && ++mismatches_ <= 10) {
      ADD_FAILURE() << "bits " << std::hex << std::bit_cast<std::uint32_t>(value) << std::dec
                    << " (" << static_cast<double>(value) << "): expected \"" << expected
                    << "\", got \"" << actual << "\"";
    }
  }
  // The value and its neighbours, `reach` steps either way, both signs.
  void check_around(float value, int reach) {
    float below = value;
    float above = value;
    for (int i = 0; i <= reach; ++i) {
      for (float v : {below, above}) {
        if (std::isfinite(v)) {
          check(v);
          check(-v);
        }
      }
      below = std::nextafter(below, -std::numeric_limits<float>::infinity());
      above = std::nextafter(above, std::numeric_limits<float>::infinity());
    }
  }
  std::size_t checked() const { return checked_; }

 private:
  std::size_t checked_ = 0;
  std::size_t mismatches_ = 0;
};

TEST(NumberTextSweep, RandomBitPatterns) {
  std::mt19937 random(12);
  TextChecker checker;
  const std::size_t count = sweep_count(1200000);
  while (checker.checked() < count) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (std::isfinite(value)) checker.check(value);
  }
}

// Where the digits change length or carry: around every power of ten, around
// the halves at the eighth digit (1234567.5 and its kin at every scale),
// around strings of nines, among the subnormals, near the largest values.
TEST(NumberTextSweep, Boundaries) {
  std::mt19937 random(13);
  TextChecker checker;
  for (int k = -45; k <= 38; ++k) {
    checker.check_around(std::pow(10.0f, static_cast<float>(k)), 64);
    checker.check_around(static_cast<float>(std::pow(10.0, k)), 64);
  }
  // Both ends of every binade, where the digit count is first estimated.
  for (int b = -149; b <= 127; ++b) checker.check_around(std::ldexp(1.0f, b), 16);
  const std::size_t ties = sweep_count(30000);
  std::uniform_int_distribution<std::uint32_t> seven(1000000, 9999999);
  std::uniform_int_distribution<int> scale(-52, 31);
  for (std::size_t i = 0; i < ties; ++i) {
    // d1..d7 followed by 5, and by 4999..., 5000...1, at a random scale.
    const double tie = (static_cast<double>(seven(random)) + 0.5) * std::pow(10.0, scale(random));
    checker.check_around(static_cast<float>(tie), 2);
    // Seven nines at a random scale: the carry to a single digit.
    checker.check_around(static_cast<float>(9999999.5 * std::pow(10.0, scale(random))), 2);
  }
  // Every n + 0.5 from 1000000 to 2^23 is a float with eight digits ending in 5.
  const std::uint32_t step = static_cast<std::uint32_t>(7388608 / sweep_count(500000));
  for (std::uint32_t n = 1000000; n < 8388608; n += step)
    checker.check(static_cast<float>(n) + 0.5f);
  const std::uint32_t subnormals = static_cast<std::uint32_t>(sweep_count(0x20000));
  for (std::uint32_t bits = 0; bits < subnormals; ++bits) checker.check(std::bit_cast<float>(bits));
  const int reach = static_cast<int>(sweep_count(20000));
  checker.check_around(std::numeric_limits<float>::max(), reach);
  checker.check_around(std::numeric_limits<float>::min(), reach);
}

}  // namespace
}  // namespace felt
