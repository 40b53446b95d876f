// Exact references for the number conversions, for the tests and the
// exhaustive check only: slow, plain, and built straight from the definitions,
// sharing no code with the conversions they check.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace felt::reference {

// The exact decimal expansion of a finite float magnitude, cut after its first
// `wanted` significant digits (zeros appended when it has fewer): the digits
// and the power of ten of the first one. A float is m * 2^e with m < 2^24 and
// -149 <= e <= 104, so its integer part fits four 32-bit limbs and its
// fraction, at most 149 bits, five: a fixed-point number that gives one exact
// decimal digit per multiplication by ten.
struct ExactDigits {
  std::string digits;
  int first_power;  // the first digit stands for 10^first_power
};

inline ExactDigits exact_digits(float magnitude, int wanted) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(magnitude);
  const int biased = static_cast<int>(bits >> 23 & 0xFF);
  std::uint64_t m = bits & 0x7FFFFF;
  int e = -149;
  if (biased != 0) {
    m |= 0x800000;
    e = biased - 150;
  }
  std::uint32_t integer[4] = {0, 0, 0, 0};      // least significant first
  std::uint32_t fraction[5] = {0, 0, 0, 0, 0};  // scaled by 2^160
  // Ors m * 2^shift into the limbs; bits outside them fall away.
  const auto place = [m](std::uint32_t* limbs, int count, int shift) {
    if (shift < 0) {
      limbs[0] |= static_cast<std::uint32_t>(-shift < 32 ? m >> -shift : 0);
      return;
    }
    const int word = shift / 32;
    const std::uint64_t spread = m << (shift % 32);
    if (word < count) limbs[word] |= static_cast<std::uint32_t>(spread);
    if (word + 1 < count) limbs[word + 1] |= static_cast<std::uint32_t>(spread >> 32);
  };
  place(integer, 4, e);         // bits below the point fall away
  place(fraction, 5, 160 + e);  // bits above it fall away
  std::string integer_digits;
  while ((integer[0] | integer[1] | integer[2] | integer[3]) != 0) {
    std::uint64_t remainder = 0;
    for (int i = 3; i >= 0; --i) {
      const std::uint64_t current = remainder << 32 | integer[i];
      integer[i] = static_cast<std::uint32_t>(current / 10);
      remainder = current % 10;
    }
    integer_digits.insert(integer_digits.begin(), static_cast<char>('0' + remainder));
  }
  ExactDigits result{integer_digits, static_cast<int>(integer_digits.size()) - 1};
  int power = -1;
  while (static_cast<int>(result.digits.size()) < wanted) {
    std::uint64_t carry = 0;
    bool rest = false;
    for (int i = 0; i < 5; ++i) {
      const std::uint64_t product = std::uint64_t{fraction[i]} * 10 + carry;
      fraction[i] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
      rest = rest || fraction[i] != 0;
    }
    if (result.digits.empty() && carry == 0) {
      --power;
      if (!rest) break;
      continue;
    }
    if (result.digits.empty()) result.first_power = power;
    result.digits.push_back(static_cast<char>('0' + carry));
    --power;
    if (!rest) break;
  }
  if (static_cast<int>(result.digits.size()) > wanted) result.digits.resize(wanted);
  result.digits.append(wanted - result.digits.size(), '0');
  return result;
}

// The sixteen-digit string of a finite float magnitude (> 0) from its first
// seventeen exact digits: rounded half up at the seventeenth. Trailing zeros
// kept.
inline ExactDigits sixteen_digits(const ExactDigits& exact) {
  ExactDigits result{exact.digits.substr(0, 16), exact.first_power};
  if (exact.digits[16] >= '5') {
    int i = 15;
    while (i >= 0 && result.digits[i] == '9') result.digits[i--] = '0';
    if (i < 0) {
      result.digits[0] = '1';
      ++result.first_power;
    } else {
      ++result.digits[i];
    }
  }
  return result;
}
// The number text laid out from a sixteen-digit string: rounded at the eighth
// digit by that digit alone, trailing zeros dropped, fixed or exponent form.
inline std::string layout_number_text(bool negative, const ExactDigits& sixteen) {
  std::string text(1, negative ? '-' : ' ');
  int first_power = sixteen.first_power;
  std::string seven = sixteen.digits.substr(0, 7);
  if (sixteen.digits[7] >= '5') {
    int i = 6;
    while (i >= 0 && seven[i] == '9') seven[i--] = '0';
    if (i < 0) {
      seven[0] = '1';
      ++first_power;
    } else {
      ++seven[i];
    }
  }
  while (seven.size() > 1 && seven.back() == '0') seven.pop_back();
  const int n = static_cast<int>(seven.size());
  const int q = first_power - n + 1;
  if (q >= -7 && n + q <= 7) {
    if (q >= 0) {
      text.append(seven).append(q, '0');
    } else if (n + q > 0) {
      text.append(seven, 0, n + q).append(1, '.').append(seven, n + q);
    } else {
      text.append(1, '.').append(-(n + q), '0').append(seven);
    }
    return text;
  }
  text.append(1, seven[0]);
  if (n > 1) text.append(1, '.').append(seven, 1);
  text.append(first_power < 0 ? "E-" : "E+");
  const int magnitude = std::abs(first_power);
  text.append(1, static_cast<char>('0' + magnitude / 10));
  text.append(1, static_cast<char>('0' + magnitude % 10));
  return text;
}

// The number text of a finite float, from the definition.
inline std::string number_text(float value) {
  if (value == 0) return " 0";
  return layout_number_text(std::signbit(value),
                            sixteen_digits(exact_digits(std::fabs(value), 17)));
}

}  // namespace felt::reference
