#include "common/numbers/number_nearest.h"

#include <array>
#include <bit>
#include <cassert>

#include "common/numbers/number_exact.h"
#include "common/numbers/number_powers.h"

namespace felt {
namespace {

constexpr int kDoubleBias = 1023;

// 10^0 to 10^8, the divisors of the quotients.
constexpr std::uint32_t kDivisors[] = {1,      10,      100,      1000,     10000,
                                       100000, 1000000, 10000000, 100000000};
constexpr std::array<int, 9> kDivisorWidths = [] {
  std::array<int, 9> widths{};
  for (int i = 0; i < 9; ++i) widths[i] = static_cast<int>(std::bit_width(kDivisors[i]));
  return widths;
}();

// digits * 10^power from 10^-47 to 10^42: the doubles there are normal, and
// the singles' range lies inside.
constexpr int kProductLowest = -64;
constexpr int kProductHighest = 24;

// 5^power rounded down to 128 bits: 10^power = 5^power * 2^power.
using PowerOfFive = powers::Significand<2>;

constexpr auto kPowersOfFive = powers::powers_of_five<2, kProductLowest, kProductHighest>(false);

static_assert(kPowersOfFive[-1 - kProductLowest].words[0] == 0xCCCCCCCCCCCCCCCCu);
static_assert(kPowersOfFive[-1 - kProductLowest].words[1] == 0xCCCCCCCCCCCCCCCCu);
static_assert(kPowersOfFive[-1 - kProductLowest].exponent == -130);
static_assert(kPowersOfFive[24 - kProductLowest].words[0] == 0xD3C21BCECCEDA100u);
static_assert(kPowersOfFive[24 - kProductLowest].exponent == -72);

struct Words {
  std::uint64_t high;
  std::uint64_t low;
};

// a * b in two words, from four 32 x 32 -> 64-bit products.
Words multiply(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a0 = static_cast<std::uint32_t>(a);
  const std::uint64_t a1 = a >> 32;
  const std::uint64_t b0 = static_cast<std::uint32_t>(b);
  const std::uint64_t b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0;
  const std::uint64_t p01 = a0 * b1;
  const std::uint64_t p10 = a1 * b0;
  const std::uint64_t middle =
      (p00 >> 32) + static_cast<std::uint32_t>(p01) + static_cast<std::uint32_t>(p10);
  return {a1 * b1 + (p01 >> 32) + (p10 >> 32) + (middle >> 32),
          middle << 32 | static_cast<std::uint32_t>(p00)};
}

// A double's magnitude by its parts: significand * 2^(exponent - 52), the
// significand from 2^52 to 2^53 - 1.
struct DoubleParts {
  std::uint64_t significand;
  int exponent;
};

// The bits of the single-precision magnitude nearest a double's, ties to
// even: subnormals below 2^-126, zero at 2^-150 or less. False beyond the
// largest single-precision value.
bool single_bits(DoubleParts wide, std::uint32_t& bits) {
  const int exponent = wide.exponent;
  // Bits dropped from the 53: 29 for a normal result, more below 2^-126.
  const int drop = exponent >= -126 ? 29 : 29 + (-126 - exponent);
  if (drop > 53) {  // below 2^-150
    bits = 0;
    return true;
  }
  std::uint64_t kept = wide.significand >> drop;
  const std::uint64_t rest = wide.significand & ((std::uint64_t{1} << drop) - 1);
  const std::uint64_t half = std::uint64_t{1} << (drop - 1);
  // Bitwise, so that no branch guesses at random bits.
  kept += static_cast<std::uint64_t>((rest > half) | ((rest == half) & ((kept & 1) != 0)));
  if (exponent < -126) {
    // A subnormal's bits are its significand; one that rounds up to 2^23 is
    // the smallest normal value, whose bits are the same number.
    bits = static_cast<std::uint32_t>(kept);
    return true;
  }
  int shown_exponent = exponent;
  if (kept == std::uint64_t{1} << 24) {
    kept >>= 1;
    ++shown_exponent;
  }
  if (shown_exponent > 127) return false;
  bits = static_cast<std::uint32_t>(shown_exponent + 127) << 23 |
         static_cast<std::uint32_t>(kept & 0x7FFFFF);
  return true;
}

// The nearest double of digits * 10^power (power from kProductLowest to
// kProductHighest) from the product of the digits, shifted to 64 bits, and
// the power's 128-bit significand. That product lies below the exact one by
// less than two units of its second word: less than one from the
// significand, cut to 128 bits (the digits, below 2^64, times less than a
// unit of its low word), and less than one from the low word of the lower
// partial product, which is left out. So the bits below the 53 kept decide
// the rounding, unless the product lies at half a unit or one unit of the
// second word below it: then the exact value may lie on either side of
// half, or on it, and false sends it to exact_double.
bool product_double(std::uint64_t digits, int power, DoubleParts& wide) {
  const PowerOfFive& five = kPowersOfFive[power - kProductLowest];
  const int normalise = std::countl_zero(digits);
  const std::uint64_t n = digits << normalise;
  const Words upper = multiply(n, five.words[0]);
  const Words lower = multiply(n, five.words[1]);
  const std::uint64_t middle = upper.low + lower.high;
  const std::uint64_t top = upper.high + (middle < upper.low ? 1 : 0);  // from 2^62 on
  const int top_bit = (top >> 63) != 0 ? 63 : 62;
  const int drop = top_bit - 52;
  const std::uint64_t rest = top & ((std::uint64_t{1} << drop) - 1);
  const std::uint64_t half = std::uint64_t{1} << (drop - 1);
  if ((rest == half && middle == 0) || (rest == half - 1 && middle == ~std::uint64_t{0})) {
    return false;  // half a unit, or one unit of the second word below it
  }
  std::uint64_t kept = top >> drop;
  int exponent = 128 + top_bit + five.exponent + power - normalise;  // of the leading bit
  kept += rest >= half ? 1 : 0;  // a select, not a branch: the bits are random
  if (kept == std::uint64_t{1} << 53) {
    kept >>= 1;
    ++exponent;
  }
  wide = {kept, exponent};
  return true;
}

}  // namespace

bool nearest_double(std::uint64_t digits, int power, double& wide) noexcept {
  assert(digits >= 100000000000000000u && digits < 1000000000000000000u);
  assert(power >= -346 && power <= 314);
  DoubleParts parts;
  if (power >= kProductLowest && power <= kProductHighest && product_double(digits, power, parts)) {
    wide = std::bit_cast<double>(static_cast<std::uint64_t>(parts.exponent + kDoubleBias) << 52 |
                                 (parts.significand & ((std::uint64_t{1} << 52) - 1)));
    return true;
  }
  return exact_double(digits, power, wide);
}

bool nearest_single_of_decimal(std::uint64_t digits, int power, float& narrow) noexcept {
  assert(digits >= 100000000000000000u && digits < 1000000000000000000u);
  assert(power >= -346 && power <= 314);
  DoubleParts parts;
  if (power >= kProductLowest && power <= kProductHighest && product_double(digits, power, parts)) {
    std::uint32_t bits;
    if (!single_bits(parts, bits)) return false;
    narrow = std::bit_cast<float>(bits);
    return true;
  }
  double wide;
  return exact_double(digits, power, wide) && nearest_single(wide, narrow);
}

float nearest_single_of_quotient(std::uint32_t numerator, int places) noexcept {
  assert(numerator >= 1 && numerator < std::uint32_t{1} << 24);
  assert(places >= 1 && places <= 8);
  const std::uint32_t divisor = kDivisors[places];
  // Scaled so that the quotient lies in [2^25, 2^27): the 24 kept bits, a
  // rounding bit and one or two more, with the remainder telling whether
  // anything lies below. Division by a constant is much the faster for the
  // common one place.
  const int scale = 26 + kDivisorWidths[places] - static_cast<int>(std::bit_width(numerator));
  const std::uint64_t scaled = std::uint64_t{numerator} << scale;
  const std::uint64_t quotient = places == 1 ? scaled / 10 : scaled / divisor;
  const int drop = 2 + static_cast<int>(quotient >> 26);  // bits below the 24 kept
  // Anything below the quotient joins its lowest bit, which lies below the
  // rounding bit; then adding half a unit less one, and the kept bits'
  // lowest, rounds to nearest with ties to even.
  const std::uint64_t bits_below = quotient | (scaled - quotient * divisor != 0 ? 1 : 0);
  const std::uint64_t kept =
      (bits_below + (std::uint64_t{1} << (drop - 1)) - 1 + (bits_below >> drop & 1)) >> drop;
  // kept from 2^23 to 2^24 times 2^(drop - scale): added to the exponent
  // field one below the leading bit's, its own leading bit raises it by
  // one, or by two for 2^24.
  const int exponent = 23 + drop - scale;  // of the leading bit, for kept below 2^24
  const std::uint32_t bits =
      (static_cast<std::uint32_t>(exponent + 126) << 23) + static_cast<std::uint32_t>(kept);
  return std::bit_cast<float>(bits);
}

bool nearest_single(double wide, float& narrow) noexcept {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(wide);
  const std::uint32_t sign = static_cast<std::uint32_t>(bits >> 63) << 31;
  const int biased = static_cast<int>(bits >> 52 & 0x7FF);
  if (biased == 0x7FF) return false;
  std::uint32_t magnitude = 0;  // a double below the normal range is far below the singles'
  if (biased != 0 && !single_bits({(bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52,
                                   biased - kDoubleBias},
                                  magnitude)) {
    return false;
  }
  narrow = std::bit_cast<float>(sign | magnitude);
  return true;
}

}  // namespace felt
