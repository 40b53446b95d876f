#include "common/number_digits.h"

#include <bit>
#include <cassert>
#include <cstring>

#include "common/power_of_ten.h"

namespace felt {
namespace {

using Uint128 = unsigned __int128;

constexpr int kFractionBits = 72;  // 64 bits and the guard byte
constexpr Uint128 kFractionMask = (Uint128{1} << kFractionBits) - 1;
constexpr int kExponentBias = 16383;

struct Extended {
  std::uint64_t significand;  // with its explicit leading bit
  int biased_exponent;
};

Extended unpack(long double x) {
  unsigned char bytes[sizeof x];
  std::memcpy(bytes, &x, sizeof x);
  std::uint64_t significand;
  std::uint16_t sign_exponent;
  std::memcpy(&significand, bytes, 8);
  std::memcpy(&sign_exponent, bytes + 8, 2);
  return {significand, sign_exponent & 0x7FFF};
}

void drop_trailing_zeros(DigitString& text) {
  while (text.count > 1 && text.digits[text.count - 1] == 0) {
    --text.count;
    ++text.exponent;
  }
}

// An integer below 10^16 has at most sixteen digits, so its digits are its
// sixteen-digit string; most scores take this path.
bool integer_digits(float magnitude, DigitString& text) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(magnitude);
  const int exponent = static_cast<int>(bits >> 23) - 150;  // of the last significand bit
  if (exponent < -23 || !(magnitude < 1e16f)) return false;
  std::uint64_t value = (bits & 0x7FFFFF) | 0x800000;
  if (exponent < 0) {
    if ((value & ((std::uint64_t{1} << -exponent) - 1)) != 0) return false;
    value >>= -exponent;
  } else {
    value <<= exponent;
  }
  std::uint8_t reversed[16];
  int count = 0;
  do {
    reversed[count++] = static_cast<std::uint8_t>(value % 10);
    value /= 10;
  } while (value != 0);
  text.count = count;
  text.exponent = 0;
  for (int i = 0; i < count; ++i) text.digits[i] = reversed[count - 1 - i];
  drop_trailing_zeros(text);
  return true;
}

}  // namespace

DigitString sixteen_digits(float magnitude) noexcept {
  assert(magnitude > 0);
  DigitString text{};
  if (integer_digits(magnitude, text)) return text;

  // Widening is exact: float to double to the working precision.
  long double x = static_cast<double>(magnitude);
  Extended parts = unpack(x);
  // The digits before the point, estimated from the binary exponent and the top
  // eight significand bits: right or one too small.
  const std::int32_t top = static_cast<std::int32_t>(parts.significand >> 56);
  const std::int32_t biased = parts.biased_exponent;
  std::int32_t point = (19728 * biased + 77 * (biased >> 8) + 154 * top - 323162868) >> 16;
  x = times_power_of_ten(x, -point);
  if (x >= digit_threshold()) {
    x *= nearest_tenth();
    ++point;
  }

  // x is now in [0.1, K): a binary fraction of 64 bits and a guard byte.
  parts = unpack(x);
  const int shift = (kExponentBias - 1) - parts.biased_exponent;
  assert(shift >= 0 && shift < 64);
  Uint128 fraction = (Uint128{parts.significand} << 8) >> shift;
  const unsigned last_out = shift > 8 ? (parts.significand >> (shift - 9)) & 1 : 0;
  // 922 units of 2^-64 are just below half a unit of the seventeenth digit:
  // the string rounds half up there.
  fraction += Uint128{922 + last_out} << 8;
  for (int i = 0; i < 16; ++i) {
    fraction *= 10;
    text.digits[i] = static_cast<std::uint8_t>(fraction >> kFractionBits);
    fraction &= kFractionMask;
  }
  text.count = 16;
  text.exponent = point - 16;
  drop_trailing_zeros(text);
  return text;
}

}  // namespace felt
