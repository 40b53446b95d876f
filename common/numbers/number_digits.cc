#include "common/numbers/number_digits.h"

#include <array>
#include <bit>
#include <cassert>

#include "common/numbers/number_powers.h"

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

using PowerOfFive = powers::Significand<1>;

constexpr auto kPowersOfFive = powers::powers_of_five<1, kLowestPower, kHighestPower>(true);

static_assert(kPowersOfFive[0 - kLowestPower].words[0] == std::uint64_t{1} << 63);
static_assert(kPowersOfFive[27 - kLowestPower].words[0] >> 1 == 7450580596923828125u);
static_assert(kPowersOfFive[-1 - kLowestPower].words[0] == 0xCCCCCCCCCCCCCCCDu);
static_assert(kPowersOfFive[28 - kLowestPower].words[0] == 0x813F3978F8940985u);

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
  std::uint64_t digits = product_shifted(m, power.words[0], -(power.exponent + e + j));
  int exponent = -j;
  if (digits >= 100000000) {
    digits /= 10;
    ++exponent;
  }
  assert(digits >= 10000000 && digits < 100000000);
  return {static_cast<std::uint32_t>(digits), exponent};
}

}  // namespace felt
