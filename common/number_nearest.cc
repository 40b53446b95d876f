#include "common/number_nearest.h"

#include <bit>
#include <cassert>
#include <cstring>
#include <limits>

#include "common/number_big_integer.h"
#include "common/power_of_ten.h"

namespace felt {
namespace {

// The product in the working precision is within 6 of its last-place units
// of the exact value (see times_power_of_ten). Its 11 bits below the 53 of a
// double decide the rounding, unless they lie this close to the halfway
// pattern 0x400: then the exact value is compared with the midpoint.
constexpr std::uint64_t kUnsureBelow = 0x400 - 16;
constexpr std::uint64_t kUnsureAbove = 0x400 + 16;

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

}  // namespace

double nearest_double(std::uint64_t digits, int power) noexcept {
  assert(digits >= 100000000000000000u && digits < 1000000000000000000u);
  const long double product = times_power_of_ten(static_cast<long double>(digits), power);
  if (product < 0x1p-1000L) return 0;
  if (product >= 0x1p1025L) return std::numeric_limits<double>::infinity();

  unsigned char bytes[sizeof product];
  std::memcpy(bytes, &product, sizeof product);
  std::uint64_t significand;
  std::uint16_t sign_exponent;
  std::memcpy(&significand, bytes, 8);
  std::memcpy(&sign_exponent, bytes + 8, 2);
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
  const std::uint64_t bits = std::uint64_t(exponent + kDoubleBias) << 52 | (top & ((std::uint64_t{1} << 52) - 1));
  return std::bit_cast<double>(bits);
}

}  // namespace felt
