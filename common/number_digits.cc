#include "common/number_digits.h"

#include <array>
#include <bit>
#include <cassert>
#include <cstring>

#include "common/number_precision.h"
#include "common/power_of_ten.h"

namespace felt {
namespace {

using Uint128 = unsigned __int128;

constexpr std::array<Uint128, 31> kPowersOfTen128 = [] {
  std::array<Uint128, 31> powers{};
  Uint128 power = 1;
  for (auto& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

constexpr int kFractionBits = 72;  // 64 bits and the guard byte
constexpr std::uint32_t kBitsOf1E16 = std::bit_cast<std::uint32_t>(1e16f);
constexpr int kFloatToExtendedBias = 16383 - 127;

int decimal_length(std::uint64_t value) {
  int length = 1;
  while (length < 20 && value >= kIntegerPowersOfTen[length]) ++length;
  return length;
}

// An integer below 10^16 has at most sixteen digits, so its own digits are its
// sixteen-digit string; most scores take this path, which needs no floating
// point at all.
bool integer_digits(std::uint32_t bits, LeadingDigits& leading) {
  const int shift = static_cast<int>(bits >> 23) - 150;  // power of two of the last bit
  if (shift < -23 || bits >= kBitsOf1E16) return false;
  std::uint64_t value = (bits & 0x7FFFFF) | 0x800000;
  if (shift < 0) {
    if ((value & ((std::uint64_t{1} << -shift) - 1)) != 0) return false;
    value >>= -shift;
  } else {
    value <<= shift;
  }
  const int length = decimal_length(value);
  leading.exponent = length - 8;
  leading.digits =
      static_cast<std::uint32_t>(length <= 8 ? value * kIntegerPowersOfTen[8 - length]
                                             : value / kIntegerPowersOfTen[length - 8]);
  return true;
}

// Below 2^23 and from 2^-46 on, a float is m * 2^-s with m < 2^24 and
// 1 <= s <= 73, and m * 10^k for the k that leaves seventeen or eighteen
// digits before the point (at most 30) fits 128 bits: its integer part is the
// exact start of the expansion. Scores with decimals, such as 123.4, take
// this path.
constexpr int kExactLowestBiased = 127 - 46;
constexpr int kExactHighestBiased = 149;

LeadingDigits exact_digits(std::uint32_t bits) {
  const int biased = static_cast<int>(bits >> 23);
  const std::uint64_t m = (bits & 0x7FFFFF) | 0x800000;
  const int s = 150 - biased;
  // floor(log10(2^b)) for the value's binary exponent b; the value has one or
  // two more digits before the point.
  const int lower_digits = ((biased - 127) * 1233) >> 12;
  int k = 16 - lower_digits;
  std::uint64_t digits = static_cast<std::uint64_t>(Uint128{m} * kPowersOfTen128[k] >> s);
  if (digits >= kIntegerPowersOfTen[17]) {
    digits /= 10;
    --k;
  }
  assert(digits >= kIntegerPowersOfTen[16] && digits < kIntegerPowersOfTen[17]);
  // Seventeen digits, cut; half up at the seventeenth gives the sixteen-digit
  // string, of which the first eight matter.
  const std::uint64_t sixteen = (digits + 5) / 10;
  if (sixteen == kIntegerPowersOfTen[16]) return {10000000, 10 - k};
  return {static_cast<std::uint32_t>(sixteen / kIntegerPowersOfTen[8]), 9 - k};
}

// The 80-bit format's biased exponent and top eight significand bits of a
// float magnitude, read from its own bits (a subnormal float is normal there).
void extended_head(std::uint32_t bits, std::int32_t& biased, std::int32_t& top) {
  const std::uint32_t fraction = bits & 0x7FFFFF;
  const std::int32_t float_biased = static_cast<std::int32_t>(bits >> 23);
  if (float_biased != 0) {
    biased = float_biased + kFloatToExtendedBias;
    top = static_cast<std::int32_t>(0x80 | fraction >> 16);
  } else {
    const int high_bit = 31 - std::countl_zero(fraction);  // 0 to 22
    biased = kFloatToExtendedBias + 1 - (23 - high_bit);
    top = static_cast<std::int32_t>(fraction << (31 - high_bit) >> 24);
  }
}

}  // namespace

LeadingDigits leading_digits(float magnitude) noexcept {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(magnitude);
  assert(bits != 0 && bits < 0x7F800000);
  LeadingDigits leading;
  if (integer_digits(bits, leading)) return leading;
  const int biased_exponent = static_cast<int>(bits >> 23);
  if (biased_exponent >= kExactLowestBiased && biased_exponent <= kExactHighestBiased) {
    return exact_digits(bits);
  }

  // The rest, the smallest and the largest values, in the working precision.
  WorkingPrecision precision;
  long double x = magnitude;  // exact
  // The digits before the point, estimated from the binary exponent and the top
  // eight significand bits: right or one too small.
  std::int32_t biased;
  std::int32_t top;
  extended_head(bits, biased, top);
  std::int32_t point = (19728 * biased + 77 * (biased >> 8) + 154 * top - 323162868) >> 16;
  x = times_power_of_ten(x, -point);
  if (x >= kDigitThreshold) {
    x *= kNearestTenth;
    ++point;
  }

  // x is now in [0.1, K): a binary fraction of 64 bits and a guard byte.
  const auto [significand, sign_exponent] = extended_bits(x);
  const int shift = 16382 - sign_exponent;
  assert(shift >= 0 && shift < 64);
  Uint128 fraction = (Uint128{significand} << 8) >> shift;
  const unsigned last_out = shift > 8 ? (significand >> (shift - 9)) & 1 : 0;
  // 922 units of 2^-64 are just below half a unit of the seventeenth digit:
  // the string rounds half up there. Its digits come one by one from the
  // fraction times ten, so the first eight are the fraction times 10^8.
  fraction += Uint128{922 + last_out} << 8;
  leading.digits = static_cast<std::uint32_t>(fraction * 100000000 >> kFractionBits);
  leading.exponent = point - 8;
  return leading;
}

}  // namespace felt
