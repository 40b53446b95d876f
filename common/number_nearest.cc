#include "common/number_nearest.h"

#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <limits>

#include "common/number_big_integer.h"
#include "common/number_precision.h"
#include "common/power_of_ten.h"

namespace felt {
namespace {

// The product in the working precision is within 6 of its last-place units
// of the exact value (see times_power_of_ten). Its 11 bits below the 53 of a
// double decide the rounding, unless they lie this close to the halfway
// pattern 0x400: then the exact value is compared with the midpoint.
constexpr std::uint64_t kUnsureBelow = 0x400 - 16;
constexpr std::uint64_t kUnsureAbove = 0x400 + 16;

using Uint128 = unsigned __int128;

constexpr int kExtendedBias = 16383;
constexpr int kDoubleBias = 1023;

// Whether digits * 10^power lies above the midpoint (2 * top + 1) * 2^shift;
// on the midpoint itself, whether top is odd (ties go to even).
bool above_midpoint(std::uint64_t digits, int power, std::uint64_t top, int shift) {
  BigInteger value(digits);
  BigInteger midpoint(2 * top + 1);
  // digits * 5^power * 2^power against midpoint * 2^shift, with the power of
  // five moved to the midpoint's side when it is negative.
  if (power >= 0) {
    value.multiply_by_power_of_five(power);
  } else {
    midpoint.multiply_by_power_of_five(-power);
  }
  if (power >= shift) {
    value.shift_left(power - shift);
  } else {
    midpoint.shift_left(shift - power);
  }
  const int order = compare(value, midpoint);
  return order > 0 || (order == 0 && (top & 1) != 0);
}

// numerator / 10^places rounded to `precision` significant bits, ties to
// even: significand * 2^(exponent - precision + 1), the significand with
// exactly `precision` bits.
struct Rounded {
  std::uint64_t significand;
  int exponent;  // of the leading bit
};

Rounded rounded_quotient(std::uint64_t numerator, int places, int precision) {
  const std::uint64_t divisor = kIntegerPowersOfTen[places];
  // Scaled so that the quotient has two or three bits more than kept: a
  // rounding bit and more, with the remainder telling whether anything lies
  // below. When the scaled numerator fits 64 bits (a score such as 123.4),
  // a 64-bit division is much the faster, and one by a constant faster yet.
  const int scale = precision + 2 + static_cast<int>(std::bit_width(divisor)) -
                    static_cast<int>(std::bit_width(numerator));
  std::uint64_t quotient;
  bool inexact;
  if (precision + 2 + std::bit_width(divisor) <= 64) {
    const std::uint64_t scaled = numerator << scale;
    switch (places) {
      case 1:
        quotient = scaled / 10;
        break;
      case 2:
        quotient = scaled / 100;
        break;
      default:
        quotient = scaled / divisor;
        break;
    }
    inexact = scaled - quotient * divisor != 0;
  } else {
    const Uint128 scaled = Uint128{numerator} << scale;
    quotient = static_cast<std::uint64_t>(scaled / divisor);
    inexact = scaled - Uint128{quotient} * divisor != 0;
  }
  int drop = static_cast<int>(std::bit_width(quotient)) - precision;
  std::uint64_t kept = quotient >> drop;
  const std::uint64_t rest = quotient & ((std::uint64_t{1} << drop) - 1);
  const std::uint64_t half = std::uint64_t{1} << (drop - 1);
  if (rest > half || (rest == half && (inexact || (kept & 1) != 0))) ++kept;
  if (kept == std::uint64_t{1} << precision) {
    kept >>= 1;
    ++drop;
  }
  return {kept, precision - 1 + drop - scale};
}

}  // namespace

double nearest_double(std::uint64_t digits, int power) noexcept {
  assert(digits >= 100000000000000000u && digits < 1000000000000000000u);
  // Through a signed integer, which the x87 loads in one step.
  const long double product =
      times_power_of_ten(static_cast<long double>(static_cast<std::int64_t>(digits)), power);
  if (product < 0x1p-1000L) return 0;
  if (product >= 0x1p1025L) return std::numeric_limits<double>::infinity();

  const auto [significand, sign_exponent] = extended_bits(product);
  // product = significand * 2^(exponent - 63), significand with its top bit set.
  int exponent = sign_exponent - kExtendedBias;
  std::uint64_t top = significand >> 11;
  const std::uint64_t low = significand & 0x7FF;
  bool up;
  if (low < kUnsureBelow) {
    up = false;
  } else if (low > kUnsureAbove) {
    up = true;
  } else {
    up = above_midpoint(digits, power, top, exponent - 53);
  }
  top += up;
  if (top == std::uint64_t{1} << 53) {
    top >>= 1;
    ++exponent;
  }
  if (exponent + kDoubleBias >= 2047) return std::numeric_limits<double>::infinity();
  const std::uint64_t bits =
      std::uint64_t(exponent + kDoubleBias) << 52 | (top & ((std::uint64_t{1} << 52) - 1));
  return std::bit_cast<double>(bits);
}

double nearest_double_of_quotient(std::uint64_t numerator, int places) noexcept {
  assert(numerator >= 1 && numerator <= std::uint64_t{1} << 53);
  assert(places >= 1 && places <= 19);
  const Rounded rounded = rounded_quotient(numerator, places, 53);
  const std::uint64_t bits = std::uint64_t(rounded.exponent + kDoubleBias) << 52 |
                             (rounded.significand & ((std::uint64_t{1} << 52) - 1));
  return std::bit_cast<double>(bits);
}

float nearest_single_of_quotient(std::uint32_t numerator, int places) noexcept {
  assert(numerator >= 1 && numerator < std::uint32_t{1} << 24);
  assert(places >= 1 && places <= 8);
  const Rounded rounded = rounded_quotient(numerator, places, 24);
  const std::uint32_t bits = static_cast<std::uint32_t>(rounded.exponent + 127) << 23 |
                             static_cast<std::uint32_t>(rounded.significand & 0x7FFFFF);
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
