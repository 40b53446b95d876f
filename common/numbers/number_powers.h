// Powers of five as binary significands, built at compile time for the
// number conversions' tables: 5^j as a significand of 64 or 128 bits with
// its top bit set, times a power of two.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace felt::powers {

// 5^j = significand * 2^exponent, the significand in `Words` 64-bit words,
// most significant first. Exact while 5^j fits; otherwise cut, and raised by
// one unit when the table rounds up.
template <std::size_t Words>
struct Significand {
  std::array<std::uint64_t, Words> words;
  int exponent;
};

// An unsigned integer of 384 bits in 32-bit limbs, least significant first,
// so that a limb times 5 or a remainder and a limb divided by 5 fit 64 bits.
// 5^64 has 149 bits; 2^383 / 5^64 keeps more than 128 of them.
constexpr int kLimbs = 12;
using Big = std::array<std::uint32_t, kLimbs>;

constexpr int bit_length(const Big& x) {
  for (int i = kLimbs - 1; i >= 0; --i) {
    if (x[i] != 0) return 32 * i + 32 - std::countl_zero(x[i]);
  }
  return 0;
}

constexpr Big times_five(const Big& x) {
  Big out{};
  std::uint64_t carry = 0;
  for (int i = 0; i < kLimbs; ++i) {
    const std::uint64_t product = std::uint64_t{x[i]} * 5 + carry;
    out[i] = static_cast<std::uint32_t>(product);
    carry = product >> 32;
  }
  return out;
}

// floor(x / 5): floor(floor(2^n / 5^k) / 5) = floor(2^n / 5^(k + 1)).
constexpr Big divided_by_five(const Big& x) {
  Big out{};
  std::uint64_t remainder = 0;
  for (int i = kLimbs - 1; i >= 0; --i) {
    const std::uint64_t current = remainder << 32 | x[i];
    out[i] = static_cast<std::uint32_t>(current / 5);
    remainder = current % 5;
  }
  return out;
}

// The `Words` * 64 bits of x from bit `low` up (low may be negative: zeros
// come in below), most significant word first.
template <std::size_t Words>
constexpr std::array<std::uint64_t, Words> bits_from(const Big& x, int low) {
  std::array<std::uint64_t, Words> words{};
  for (int i = 0; i < static_cast<int>(64 * Words); ++i) {
    const int from = low + i;
    if (from >= 0 && from < 32 * kLimbs && (x[from / 32] >> (from % 32) & 1) != 0) {
      words[Words - 1 - i / 64] |= std::uint64_t{1} << (i % 64);
    }
  }
  return words;
}

constexpr bool any_bit_below(const Big& x, int count) {
  for (int from = 0; from < count; ++from) {
    if ((x[from / 32] >> (from % 32) & 1) != 0) return true;
  }
  return false;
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
  Big power{};
  power[0] = 1;
  for (int j = 0; j <= Highest; ++j, power = times_five(power)) {
    const int exponent = bit_length(power) - kBits;
    Significand<Words>& entry = table[j - Lowest];
    entry.words = bits_from<Words>(power, exponent);
    entry.exponent = exponent;
    if (round_up && any_bit_below(power, exponent)) raise_by_one_unit(entry.words);
  }
  Big quotient{};
  quotient[kLimbs - 1] = std::uint32_t{1} << 31;  // 2^383
  for (int j = -1; j >= Lowest; --j) {
    quotient = divided_by_five(quotient);
    const int cut = bit_length(quotient) - kBits;
    Significand<Words>& entry = table[j - Lowest];
    entry.words = bits_from<Words>(quotient, cut);
    entry.exponent = cut - 383;
    // 2^383 / 5^k is never an integer: cut or not, the true value lies above.
    if (round_up) raise_by_one_unit(entry.words);
  }
  return table;
}

}  // namespace felt::powers
