#include "common/number_digits.h"

#include <array>
#include <bit>
#include <cassert>

namespace felt {
namespace {

// A float is m * 2^e with 2^23 <= m < 2^24 once a subnormal is normalised,
// and its first eight digits are floor(m * 2^e * 10^j) for the j that leaves
// eight or nine digits before the point: j from -31 (3.4E+38) to 52
// (1.4E-45). 10^j = 5^j * 2^j, and 5^j is held as a 64-bit significand C and
// a power of two b: 5^j <= C * 2^b < 5^j + 2^b. C is exact up to 5^27, and
// rounded up beyond, so that a product that is an integer is never cut one
// short; the excess, below 2^-35, never carries a product past the next
// integer (checked over every float by the exhaustive number text check).
constexpr int kLowestPower = -31;
constexpr int kHighestPower = 52;

struct PowerOfFive {
  std::uint64_t significand;  // from 2^63 to 2^64 - 1
  int exponent;
};

// A 128-bit unsigned integer, for building the table at compile time.
struct Wide {
  std::uint64_t high;
  std::uint64_t low;
};

constexpr int bit_length(Wide x) {
  return x.high != 0 ? 128 - std::countl_zero(x.high) : 64 - std::countl_zero(x.low);
}

constexpr Wide shifted_left(Wide x, int count) {  // count from 0 to 63
  if (count == 0) return x;
  return {x.high << count | x.low >> (64 - count), x.low << count};
}

constexpr Wide times_five(Wide x) {
  const Wide four = shifted_left(x, 2);
  const std::uint64_t low = four.low + x.low;
  return {four.high + x.high + (low < x.low ? 1 : 0), low};
}

constexpr bool at_least(Wide a, Wide b) {
  return a.high != b.high ? a.high > b.high : a.low >= b.low;
}

constexpr Wide minus(Wide a, Wide b) {
  return {a.high - b.high - (a.low < b.low ? 1 : 0), a.low - b.low};
}

constexpr Wide power_of_five(int k) {
  Wide power{0, 1};
  for (int i = 0; i < k; ++i) power = times_five(power);
  return power;
}

// 5^j for j >= 0: its top 64 bits, rounded up when bits below are cut.
// 5^52, the largest, has 121 bits.
constexpr PowerOfFive positive_power(int j) {
  const Wide power = power_of_five(j);
  const int length = bit_length(power);
  if (length <= 64) return {power.low << (64 - length), length - 64};
  const int cut = length - 64;
  const std::uint64_t top = power.high << (64 - cut) | power.low >> cut;
  const bool inexact = (power.low << (64 - cut)) != 0;
  return {top + (inexact ? 1 : 0), cut};
}

// 5^-k for k >= 1: 2^(L + 63) / 5^k, with L the bit length of 5^k, by long
// division one bit at a time, rounded up.
constexpr PowerOfFive negative_power(int k) {
  const Wide divisor = power_of_five(k);
  const int length = bit_length(divisor);
  Wide remainder{0, 1};
  std::uint64_t quotient = 0;
  for (int i = 0; i < length + 63; ++i) {
    remainder = shifted_left(remainder, 1);
    quotient <<= 1;
    if (at_least(remainder, divisor)) {
      remainder = minus(remainder, divisor);
      quotient |= 1;
    }
  }
  const bool inexact = remainder.high != 0 || remainder.low != 0;
  return {quotient + (inexact ? 1 : 0), -(length + 63)};
}

constexpr std::array<PowerOfFive, kHighestPower - kLowestPower + 1> kPowersOfFive = [] {
  std::array<PowerOfFive, kHighestPower - kLowestPower + 1> powers{};
  for (int j = kLowestPower; j <= kHighestPower; ++j) {
    powers[j - kLowestPower] = j >= 0 ? positive_power(j) : negative_power(-j);
  }
  return powers;
}();

static_assert(kPowersOfFive[0 - kLowestPower].significand == std::uint64_t{1} << 63);
static_assert(kPowersOfFive[27 - kLowestPower].significand >> 1 == 7450580596923828125u);
static_assert(kPowersOfFive[-1 - kLowestPower].significand == 0xCCCCCCCCCCCCCCCDu);

// floor(m * c / 2^shift) for m below 2^32 and shift from 32 to 95, with two
// 32 x 32 -> 64-bit multiplications.
std::uint64_t product_shifted(std::uint32_t m, std::uint64_t c, int shift) {
  const std::uint64_t low = std::uint64_t{m} * static_cast<std::uint32_t>(c);
  const std::uint64_t high = std::uint64_t{m} * (c >> 32);
  return ((low >> 32) + high) >> (shift - 32);
}

// floor(x * log10(2)) for x from -1650 to 1650.
int floor_log10_of_power_of_two(int x) { return (x * 78913) >> 18; }

}  // namespace

LeadingDigits leading_digits(float magnitude) noexcept {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(magnitude);
  assert(bits != 0 && bits < 0x7F800000);
  const int biased = static_cast<int>(bits >> 23);
  std::uint32_t m = bits & 0x7FFFFF;
  int e;
  if (biased != 0) {
    m |= 0x800000;
    e = biased - 150;
  } else {
    const int shift = std::countl_zero(m) - 8;
    m <<= shift;
    e = -149 - shift;
  }
  // m * 2^e lies in [2^(e + 23), 2^(e + 24)): times 10^j it has eight or
  // nine digits before the point.
  const int j = 7 - floor_log10_of_power_of_two(e + 23);
  const PowerOfFive& power = kPowersOfFive[j - kLowestPower];
  std::uint64_t digits = product_shifted(m, power.significand, -(power.exponent + e + j));
  int exponent = -j;
  if (digits >= 100000000) {
    digits /= 10;
    ++exponent;
  }
  assert(digits >= 10000000 && digits < 100000000);
  return {static_cast<std::uint32_t>(digits), exponent};
}

}  // namespace felt
