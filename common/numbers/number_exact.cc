#include "common/numbers/number_exact.h"

#include <bit>
#include <cassert>

#include "common/numbers/big_integer.h"

namespace felt {
namespace {

// Enough for the largest number in play: 2 * 5^346 (805 bits), in the
// division below; digits * 5^314 needs 790.
using Big = BigInteger<28>;

constexpr std::uint32_t kFiveToThe13 = 1220703125;  // the largest power of five in 32 bits

void multiply_by_power_of_five(Big& x, int exponent) {
  for (; exponent >= 13; exponent -= 13) x.multiply(kFiveToThe13);
  std::uint32_t rest = 1;
  for (; exponent > 0; --exponent) rest *= 5;
  x.multiply(rest);
}

// A positive value as its first 64 bits, `top`, the leading one set, the
// power of two of that leading bit, and whether any bit below the 64 is set.
struct Leading {
  std::uint64_t top;
  int exponent;
  bool sticky;
};

// digits * 5^power * 2^power for power >= 0: the product, exactly.
Leading leading_of_product(std::uint64_t digits, int power) {
  Big product(digits);
  multiply_by_power_of_five(product, power);
  const int length = product.bit_length();
  return {product.bits_from(length - 64), length - 1 + power, product.any_bit_below(length - 64)};
}

// digits / 5^k * 2^-k: 64 bits of the quotient by long division, and the
// remainder for what lies below them.
Leading leading_of_quotient(std::uint64_t digits, int k) {
  Big remainder(digits);
  Big divisor(1);
  multiply_by_power_of_five(divisor, k);
  // Line the two up, so that remainder / divisor lies in [1, 2) and its
  // leading bit stands for 2^shift of the quotient.
  const int shift = remainder.bit_length() - divisor.bit_length();
  if (shift > 0) {
    divisor.shift_left(shift);
  } else {
    remainder.shift_left(-shift);
  }
  int exponent = shift - k;
  if (compare(remainder, divisor) < 0) {
    remainder.shift_left(1);
    --exponent;
  }
  // Each step: remainder < 2 * divisor, one bit of the quotient.
  std::uint64_t top = 0;
  for (int bit = 0; bit < 64; ++bit) {
    top <<= 1;
    if (compare(remainder, divisor) >= 0) {
      remainder.subtract(divisor);
      top |= 1;
    }
    remainder.shift_left(1);
  }
  return {top, exponent, !remainder.is_zero()};
}

constexpr int kBias = 1023;
constexpr int kLowestNormal = -1022;

// The bits of the double nearest the value, ties to even; false at
// (1 - 2^-54) * 2^1024 or more.
bool round_to_double(const Leading& value, std::uint64_t& bits) {
  // Bits dropped from the 64: 11 for a normal double, more below 2^-1022.
  const int drop = value.exponent >= kLowestNormal ? 11 : 11 + (kLowestNormal - value.exponent);
  if (drop > 64) {  // below 2^-1075
    bits = 0;
    return true;
  }
  std::uint64_t kept = drop < 64 ? value.top >> drop : 0;
  const std::uint64_t rest = drop < 64 ? value.top & ((std::uint64_t{1} << drop) - 1) : value.top;
  const std::uint64_t half = std::uint64_t{1} << (drop - 1);
  if (rest > half || (rest == half && (value.sticky || (kept & 1) != 0))) ++kept;
  if (value.exponent < kLowestNormal) {
    // A subnormal's bits are its significand; one that rounds up to 2^52 is
    // the smallest normal value, whose bits are the same number.
    bits = kept;
    return true;
  }
  int exponent = value.exponent;
  if (kept == std::uint64_t{1} << 53) {
    kept >>= 1;
    ++exponent;
  }
  if (exponent > kBias) return false;
  bits =
      static_cast<std::uint64_t>(exponent + kBias) << 52 | (kept & ((std::uint64_t{1} << 52) - 1));
  return true;
}

}  // namespace

bool exact_double(std::uint64_t digits, int power, double& wide) noexcept {
  assert(digits >= 100000000000000000u && digits < 1000000000000000000u);
  assert(power >= -346 && power <= 314);
  std::uint64_t bits;
  if (!round_to_double(
          power >= 0 ? leading_of_product(digits, power) : leading_of_quotient(digits, -power),
          bits)) {
    return false;
  }
  wide = std::bit_cast<double>(bits);
  return true;
}

}  // namespace felt
