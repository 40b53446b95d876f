// Powers of five as binary significands, built at compile time for the
// number conversions' tables: 5^j as a significand of 64 or 128 bits with
// its top bit set, times a power of two.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/numbers/big_integer.h"

namespace felt::powers {

// 5^j = significand * 2^exponent, the significand in `Words` 64-bit words,
// most significant first. Exact while 5^j fits; otherwise cut, and raised by
// one unit when the table rounds up.
template <std::size_t Words>
struct Significand {
  std::array<std::uint64_t, Words> words;
  int exponent;
};

// Wide enough for 5^64, which has 149 bits, and for 2^383 / 5^64, which
// keeps more than 128.
using Big = BigInteger<12>;

// The `Words` * 64 bits of x from bit `low` up (low may be negative: zeros
// come in below), most significant word first.
template <std::size_t Words>
constexpr std::array<std::uint64_t, Words> bits_from(const Big& x, int low) {
  std::array<std::uint64_t, Words> words{};
  for (std::size_t i = 0; i < Words; ++i) {
    words[Words - 1 - i] = x.bits_from(low + 64 * static_cast<int>(i));
  }
  return words;
}

template <std::size_t Words>
constexpr void raise_by_one_unit(std::array<std::uint64_t, Words>& words) {
  // Never carries out of the top word: a cut power of five has zeros there.
  for (std::size_t i = Words; i-- > 0 && ++words[i] == 0;) {
  }
}

// 5^j for j from `lowest` (at least -64) to `highest` (at most 100), in one
// pass each way: 5^j by multiplications by 5, 5^-k as floor(2^383 / 5^k) by
// exact divisions by 5.
template <std::size_t Words, int Lowest, int Highest>
constexpr std::array<Significand<Words>, Highest - Lowest + 1> powers_of_five(bool round_up) {
  static_assert(Lowest >= -64 && Lowest <= 0 && Highest >= 0 && Highest <= 100);
  constexpr int kBits = static_cast<int>(64 * Words);
  std::array<Significand<Words>, Highest - Lowest + 1> table{};
  Big power(1);
  for (int j = 0; j <= Highest; ++j, power.multiply(5)) {
    const int exponent = power.bit_length() - kBits;
    Significand<Words>& entry = table[j - Lowest];
    entry.words = bits_from<Words>(power, exponent);
    entry.exponent = exponent;
    if (round_up && power.any_bit_below(exponent)) raise_by_one_unit(entry.words);
  }
  Big quotient(1);
  quotient.shift_left(383);
  for (int j = -1; j >= Lowest; --j) {
    quotient.divide(5);  // floor(floor(2^383 / 5^k) / 5) = floor(2^383 / 5^(k + 1))
    const int cut = quotient.bit_length() - kBits;
    Significand<Words>& entry = table[j - Lowest];
    entry.words = bits_from<Words>(quotient, cut);
    entry.exponent = cut - 383;
    // 2^383 / 5^k is never an integer: cut or not, the true value lies above.
    if (round_up) raise_by_one_unit(entry.words);
  }
  return table;
}

}  // namespace felt::powers
