#include "common/number_nearest.h"

#include <bit>
#include <cassert>
#include <charconv>
#include <system_error>

namespace felt {
namespace {

constexpr int kDoubleBias = 1023;
constexpr int kKeptDigits = 18;

// 10^0 to 10^8, the divisors of the quotients.
constexpr std::uint32_t kDivisors[] = {1,      10,      100,      1000,     10000,
                                       100000, 1000000, 10000000, 100000000};

}  // namespace

bool nearest_double(std::uint64_t digits, int power, double& wide) noexcept {
  assert(digits >= 100000000000000000u && digits < 1000000000000000000u);
  assert(power >= -346 && power <= 314);
  // The standard library's reading is correctly rounded, and with 18 digits,
  // above 2^53, it never takes the shortcut through floating-point
  // arithmetic that would follow the caller's rounding setting, or round
  // twice on a processor with wider registers: it works in integers.
  char text[kKeptDigits + 5];
  char* end = std::to_chars(text, text + kKeptDigits, digits).ptr;
  assert(end == text + kKeptDigits);
  *end++ = 'e';
  end = std::to_chars(end, text + sizeof text, power).ptr;
  double value;
  const std::from_chars_result read = std::from_chars(text, end, value);
  if (read.ec == std::errc::result_out_of_range) {
    if (power > 0) return false;
    value = 0;  // below the double-precision range
  }
  wide = value;
  return true;
}

float nearest_single_of_quotient(std::uint32_t numerator, int places) noexcept {
  assert(numerator >= 1 && numerator < std::uint32_t{1} << 24);
  assert(places >= 1 && places <= 8);
  const std::uint32_t divisor = kDivisors[places];
  // Scaled so that the quotient has 26 or 27 bits: the 24 kept, a rounding
  // bit and more, with the remainder telling whether anything lies below.
  // Division by a constant is much the faster for the common one place.
  const int scale = 26 + std::bit_width(divisor) - std::bit_width(numerator);
  const std::uint64_t scaled = std::uint64_t{numerator} << scale;
  const std::uint64_t quotient = places == 1 ? scaled / 10 : scaled / divisor;
  const bool inexact = scaled - quotient * divisor != 0;
  int drop = std::bit_width(quotient) - 24;
  std::uint64_t kept = quotient >> drop;
  const std::uint64_t rest = quotient & ((std::uint64_t{1} << drop) - 1);
  const std::uint64_t half = std::uint64_t{1} << (drop - 1);
  if (rest > half || (rest == half && (inexact || (kept & 1) != 0))) ++kept;
  if (kept == std::uint64_t{1} << 24) {
    kept >>= 1;
    ++drop;
  }
  const int exponent = 23 + drop - scale;  // of the leading bit
  const std::uint32_t bits = static_cast<std::uint32_t>(exponent + 127) << 23 |
                             static_cast<std::uint32_t>(kept & 0x7FFFFF);
  return std::bit_cast<float>(bits);
}

bool nearest_single(double wide, float& narrow) noexcept {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(wide);
  const std::uint32_t sign = static_cast<std::uint32_t>(bits >> 63) << 31;
  const int biased = static_cast<int>(bits >> 52 & 0x7FF);
  if (biased == 0x7FF) return false;
  if (biased == 0) {  // zero, or far below the single-precision range
    narrow = std::bit_cast<float>(sign);
    return true;
  }
  const int exponent = biased - kDoubleBias;  // wide = 1.f * 2^exponent
  const std::uint64_t significand = (bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1}
                                                                                  << 52;
  // Bits dropped from the 53: 29 for a normal result, more below 2^-126.
  const int drop = exponent >= -126 ? 29 : 29 + (-126 - exponent);
  if (drop > 53) {  // below 2^-150
    narrow = std::bit_cast<float>(sign);
    return true;
  }
  std::uint64_t kept = significand >> drop;
  const std::uint64_t rest = significand & ((std::uint64_t{1} << drop) - 1);
  const std::uint64_t half = std::uint64_t{1} << (drop - 1);
  if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
  std::uint32_t result;
  if (exponent >= -126) {
    int shown_exponent = exponent;
    if (kept == std::uint64_t{1} << 24) {
      kept >>= 1;
      ++shown_exponent;
    }
    if (shown_exponent > 127) return false;
    result = static_cast<std::uint32_t>(shown_exponent + 127) << 23 |
             static_cast<std::uint32_t>(kept & 0x7FFFFF);
  } else {
    // A subnormal's bits are its significand; one that rounds up to 2^23 is
    // the smallest normal value, whose bits are the same number.
    result = static_cast<std::uint32_t>(kept);
  }
  narrow = std::bit_cast<float>(sign | result);
  return true;
}

}  // namespace felt
