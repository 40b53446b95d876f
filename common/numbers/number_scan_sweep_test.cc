// Randomised, boundary-heavy comparison of scan_single with a reference
// built on the C library's correctly rounded strtod: the text's significant
// digits past the eighteenth become zeros, strtod gives the nearest double,
// and a cast the nearest single-precision value.
#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/failures/failures.h"
#include "common/numbers/number_scan.h"
#include "common/numbers/number_sweep.h"

namespace felt {
namespace {

using testing::sweep_count;

// A decimal number in parts, and its text.
struct Decimal {
  bool negative = false;
  std::string whole;     // digits before the point
  std::string fraction;  // digits after it
  bool point = false;
  bool exponent = false;
  long exponent_value = 0;
};

// The single-precision value of `number`, or nothing for "Overflow".
std::optional<float> reference_value(const Decimal& number) {
  std::string digits = number.whole + number.fraction;
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return 0.0f;  // positive zero, whatever the sign
  for (std::size_t i = first + 18; i < digits.size(); ++i) digits[i] = '0';
  long exponent = number.exponent_value;
  if (exponent > 32767) exponent = 32767;
  if (exponent < -32767) exponent = -32767;
  const std::string text = "0" + digits.substr(0, number.whole.size()) + "." +
                           digits.substr(number.whole.size()) + "e" + std::to_string(exponent);
  errno = 0;
  const double wide = std::strtod(text.c_str(), nullptr);
  if (std::isinf(wide)) return std::nullopt;
  const float narrow = static_cast<float>(wide);
  if (std::isinf(narrow)) return std::nullopt;
  return number.negative ? -narrow : narrow;
}

class ScanChecker {
 public:
  explicit ScanChecker(std::uint32_t seed) : random_(seed) {}

  // Writes `number` with random spelling: e, E, d or D, an explicit +, blanks
  // among the characters, a following character that ends it.
  void check(const Decimal& number) {
    std::string text;
    if (number.negative) text += '-';
    text += number.whole;
    if (number.point) text += '.';
    text += number.fraction;
    if (number.exponent) {
      text += "eEdD"[random_() % 4];
      if (number.exponent_value < 0) {
        text += '-';
      } else if (random_() % 2) {
        text += '+';
      }
      text += std::to_string(std::labs(number.exponent_value));
    }
    if (random_() % 8 == 0 && text.size() > 1) {
      text.insert(1 + random_() % (text.size() - 1), random_() % 2 ? " " : "\t");
    }
    if (text.size() > 255) return;  // beyond the scan limit: the table tests cover it
    const std::size_t end = text.size();
    if (random_() % 4 == 0) text += ",x";
    check_text(text, reference_value(number), end);
  }

  std::size_t checked() const { return checked_; }

 private:
  void check_text(const std::string& text, std::optional<float> expected, std::size_t end) {
    ++checked_;
    std::optional<float> actual;
    std::size_t actual_end = 0;
    try {
      const ScanResult result = scan_single(text);
      actual = result.value;
      actual_end = result.end;
    } catch (const Failure& failure) {
      if (failure.number != kOverflow) {
        report(text, "failed with " + std::to_string(failure.number));
        return;
      }
    }
    if (expected.has_value() != actual.has_value()) {
      report(text, expected ? "failed with Overflow" : "read without Overflow");
    } else if (expected &&
               std::bit_cast<std::uint32_t>(*expected) != std::bit_cast<std::uint32_t>(*actual)) {
      char detail[120];
      std::snprintf(detail, sizeof detail, "expected %08X (%.9g), got %08X (%.9g)",
                    std::bit_cast<std::uint32_t>(*expected), static_cast<double>(*expected),
                    std::bit_cast<std::uint32_t>(*actual), static_cast<double>(*actual));
      report(text, detail);
    } else if (expected && actual_end != end) {
      report(text, "ends at " + std::to_string(actual_end) + ", not " + std::to_string(end));
    }
  }

  void report(const std::string& text, const std::string& what) {
    if (++mismatches_ <= 10) ADD_FAILURE() << "\"" << text << "\": " << what;
  }

  std::mt19937 random_;
  std::size_t checked_ = 0;
  std::size_t mismatches_ = 0;
};

// Splits printf's %.*e text of `value` into parts.
Decimal from_printf(double value, int precision, bool negative) {
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*e", precision, value);
  const std::string text(buffer);
  Decimal number;
  number.negative = negative;
  number.whole = text.substr(0, 1);
  const std::size_t e = text.find('e');
  if (precision > 0) {
    number.point = true;
    number.fraction = text.substr(2, e - 2);
  }
  number.exponent = true;
  number.exponent_value = std::stol(text.substr(e + 1));
  return number;
}

// Moves the point of a printf form to a random place, zeros added as needed:
// 1.2345e3 -> 1234.5, .0012345e6, 12345000e-4 ...
Decimal shift_point(Decimal number, int shift) {
  std::string digits = number.whole + number.fraction;
  long point = static_cast<long>(number.whole.size()) + shift;
  number.exponent_value -= shift;
  if (point < 0) {
    digits.insert(0, static_cast<std::size_t>(-point), '0');
    point = 0;
  }
  if (point > static_cast<long>(digits.size())) digits.append(point - digits.size(), '0');
  number.whole = digits.substr(0, point);
  number.fraction = digits.substr(point);
  number.point = !number.fraction.empty() || number.whole.empty();
  if (number.exponent_value == 0) number.exponent = false;
  return number;
}

double random_between(std::mt19937& random, double low, double high) {
  return std::exp(std::uniform_real_distribution<double>(std::log(low), std::log(high))(random));
}

TEST(ScanSingleSweep, PrintedFloatsAndTheirMidpoints) {
  std::mt19937 random(21);
  ScanChecker checker(22);
  const std::size_t count = sweep_count(200000);
  for (std::size_t i = 0; i < count; ++i) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random() % 0x7F800000u));
    const float next = std::nextafter(value, std::numeric_limits<float>::infinity());
    const double midpoint = (static_cast<double>(value) + next) / 2;  // exact
    const bool negative = random() % 2;
    const int digits = static_cast<int>(random() % 20);
    checker.check(from_printf(value, digits, negative));
    // The midpoint exactly, and printed to 16 to 19 digits: ties and their
    // nearest neighbours.
    checker.check(shift_point(from_printf(midpoint, 120, negative), 0));
    checker.check(from_printf(midpoint, 15 + static_cast<int>(random() % 4), negative));
    checker.check(
        shift_point(from_printf(value, 8, negative), static_cast<int>(random() % 30) - 15));
  }
}

// The exact decimal digits of the midpoint between a positive double and the
// next one above it, (2 * significand + 1) * 2^(exponent - 1), and the power
// of ten of the last digit: the odd integer is multiplied out in 32-bit limbs
// (by 5^k for a negative power of two, making it a power of ten) and written
// in decimal.
std::string midpoint_digits(double value, int& last_power) {
  int exponent;
  const double fraction = std::frexp(value, &exponent);  // value = fraction * 2^exponent
  const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  const std::uint64_t odd = 2 * significand + 1;
  int binary_power = exponent - 54;
  std::vector<std::uint32_t> limbs = {static_cast<std::uint32_t>(odd),
                                      static_cast<std::uint32_t>(odd >> 32)};
  const auto multiply = [&limbs](std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs.push_back(static_cast<std::uint32_t>(carry));
  };
  last_power = 0;
  for (; binary_power > 0; --binary_power) multiply(2);
  for (; binary_power < 0; ++binary_power) {
    multiply(5);
    --last_power;
  }
  std::string digits;
  for (;;) {
    bool zero = true;
    std::uint64_t remainder = 0;
    for (std::size_t i = limbs.size(); i-- > 0;) {
      const std::uint64_t current = remainder << 32 | limbs[i];
      limbs[i] = static_cast<std::uint32_t>(current / 10);
      remainder = current % 10;
      zero = zero && limbs[i] == 0;
    }
    digits.insert(digits.begin(), static_cast<char>('0' + remainder));
    if (zero) break;
  }
  return digits;
}

// Texts next to the midpoints of double-precision values: the midpoint cut
// to 14 to 19 digits, and that plus one unit of its last digit.
TEST(ScanSingleSweep, DoubleMidpoints) {
  std::mt19937 random(23);
  ScanChecker checker(24);
  const std::size_t count = sweep_count(300000);
  for (std::size_t i = 0; i < count; ++i) {
    const double value = random_between(random, 1e-46, 4e38);
    int last_power;
    std::string digits = midpoint_digits(value, last_power);
    const std::size_t wanted = 14 + random() % 6;
    if (digits.size() > wanted) {
      last_power += static_cast<int>(digits.size() - wanted);
      digits.resize(wanted);
      if (random() % 2 != 0) {  // one unit up
        std::size_t at = digits.size();
        while (at > 0 && digits[at - 1] == '9') digits[--at] = '0';
        if (at == 0) {
          digits.insert(digits.begin(), '1');
        } else {
          ++digits[at - 1];
        }
      }
    }
    Decimal number;
    number.whole = digits.substr(0, 1);
    number.point = true;
    number.fraction = digits.substr(1);
    number.exponent = true;
    number.exponent_value = last_power + static_cast<long>(digits.size()) - 1;
    checker.check(number);
  }
  // Exact midpoints that are integers of up to 18 digits: ties to even.
  for (std::size_t i = 0; i < count / 4; ++i) {
    const int spacing_bits = 1 + static_cast<int>(random() % 6);  // doubles from 2^54 to 2^59
    const std::uint64_t base =
        (std::uint64_t{1} << (52 + spacing_bits)) + (random() << 20 ^ random());
    const std::uint64_t step = std::uint64_t{1} << spacing_bits;
    const std::uint64_t tie = (base & ~(step - 1)) + step / 2;
    Decimal number;
    number.whole = std::to_string(tie);
    checker.check(number);
  }
}

TEST(ScanSingleSweep, RandomDecimalTexts) {
  std::mt19937 random(25);
  ScanChecker checker(26);
  const std::size_t count = sweep_count(300000);
  for (std::size_t i = 0; i < count; ++i) {
    Decimal number;
    number.negative = random() % 2;
    const int length = 1 + static_cast<int>(random() % 40);
    std::string digits;
    for (int k = 0; k < length; ++k) {
      digits += static_cast<char>('0' + (random() % 4 == 0 ? 9 * (random() % 2) : random() % 10));
    }
    const int zeros = random() % 3 == 0 ? static_cast<int>(random() % 30) : 0;
    digits.insert(0, static_cast<std::size_t>(zeros), '0');
    const std::size_t point = random() % (digits.size() + 1);
    number.whole = digits.substr(0, point);
    number.fraction = digits.substr(point);
    number.point = !number.fraction.empty() || random() % 2;
    if (random() % 3 != 0) {
      number.exponent = true;
      number.exponent_value = static_cast<long>(random() % 110) - 70;
      if (random() % 50 == 0) number.exponent_value *= 1000;
    }
    checker.check(number);
  }
}

// Every power of ten, nines just below them, and the edges of the range.
TEST(ScanSingleSweep, PowersAndRangeEdges) {
  ScanChecker checker(27);
  for (long k = -360; k <= 330; ++k) {
    for (const char* digits : {"1", "999999999999999999", "9999999999999999999999", "5",
                               "100000000000000001", "34028235677973366", "7006492321624085"}) {
      Decimal number;
      number.whole = digits;
      number.exponent = true;
      number.exponent_value = k;
      checker.check(number);
    }
  }
  for (const float edge : {std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                           std::numeric_limits<float>::denorm_min(), 0x1p-149f * 3}) {
    float value = edge;
    for (int i = 0; i < 2000; ++i) {
      const float next = std::nextafter(value, std::numeric_limits<float>::infinity());
      const double midpoint =
          std::isinf(next) ? 0x1p128 - 0x1p103 : (static_cast<double>(value) + next) / 2;
      for (int digits = 6; digits <= 20; ++digits) {
        checker.check(from_printf(midpoint, digits, false));
      }
      checker.check(from_printf(value, 8, true));
      value = std::nextafter(value, 0.0f);
    }
  }
}

}  // namespace
}  // namespace felt
