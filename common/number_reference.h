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
// -149 <= e <= 104, so its integer part fits 128 bits and its fraction, at
// most 149 bits, fits a 192-bit fixed-point number that gives one exact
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
  unsigned __int128 integer = 0;
  std::uint64_t limb[3] = {0, 0, 0};  // limb[2] most significant; scaled by 2^192
  if (e >= 0) {
    integer = static_cast<unsigned __int128>(m) << e;
  } else {
    const int s = -e;
    if (s < 64) integer = m >> s;
    const std::uint64_t fraction = s < 64 ? m & ((std::uint64_t{1} << s) - 1) : m;
    // fraction * 2^(192 - s), placed across the limbs.
    const int shift = 192 - s;
    const int word = shift / 64;
    const int bit = shift % 64;
    limb[word] |= fraction << bit;
    if (bit != 0 && word + 1 < 3) limb[word + 1] |= fraction >> (64 - bit);
  }
  ExactDigits result{"", 0};
  std::string integer_digits;
  for (unsigned __int128 rest = integer; rest != 0; rest /= 10) {
    integer_digits.insert(integer_digits.begin(), static_cast<char>('0' + static_cast<int>(rest % 10)));
  }
  result.digits = integer_digits;
  result.first_power = static_cast<int>(integer_digits.size()) - 1;
  int power = -1;
  while (static_cast<int>(result.digits.size()) < wanted &&
         (limb[0] | limb[1] | limb[2]) != 0) {
    std::uint64_t carry = 0;
    for (int i = 0; i < 3; ++i) {
      const unsigned __int128 product = static_cast<unsigned __int128>(limb[i]) * 10 + carry;
      limb[i] = static_cast<std::uint64_t>(product);
      carry = static_cast<std::uint64_t>(product >> 64);
    }
    if (result.digits.empty() && carry == 0) {
      --power;
      continue;
    }
    if (result.digits.empty()) result.first_power = power;
    result.digits.push_back(static_cast<char>('0' + carry));
    --power;
  }
  if (static_cast<int>(result.digits.size()) > wanted) result.digits.resize(wanted);
  result.digits.append(wanted - result.digits.size(), '0');
  return result;
}

// The number text of a finite float, from the definition: the exact expansion
// rounded half up at the seventeenth digit, then at the eighth by the eighth
// digit alone, then laid out.
inline std::string number_text(float value) {
  if (value == 0) return " 0";
  const std::string sign = std::signbit(value) ? "-" : " ";
  ExactDigits exact = exact_digits(std::fabs(value), 17);
  // Sixteen digits, half up at the seventeenth.
  std::string digits = exact.digits.substr(0, 16);
  int first_power = exact.first_power;
  auto round_up = [&](std::string& text) {
    int i = static_cast<int>(text.size()) - 1;
    while (i >= 0 && text[i] == '9') text[i--] = '0';
    if (i < 0) {
      text.insert(text.begin(), '1');
      text.pop_back();
      ++first_power;
    } else {
      ++text[i];
    }
  };
  if (exact.digits[16] >= '5') round_up(digits);
  // Seven digits, by the eighth digit alone.
  std::string seven = digits.substr(0, 7);
  if (digits[7] >= '5') round_up(seven);
  while (seven.size() > 1 && seven.back() == '0') seven.pop_back();
  const int n = static_cast<int>(seven.size());
  const int q = first_power - n + 1;
  if (q >= -7 && n + q <= 7) {
    if (q >= 0) return sign + seven + std::string(q, '0');
    if (n + q > 0) return sign + seven.substr(0, n + q) + "." + seven.substr(n + q);
    return sign + "." + std::string(-(n + q), '0') + seven;
  }
  std::string text = sign + seven.substr(0, 1);
  if (n > 1) text += "." + seven.substr(1);
  const int x = first_power;
  text += x < 0 ? "E-" : "E+";
  const int magnitude = std::abs(x);
  text.push_back(static_cast<char>('0' + magnitude / 10));
  text.push_back(static_cast<char>('0' + magnitude % 10));
  return text;
}

}  // namespace felt::reference
