// Powers of five as binary significands, built at compile time for the
// number conversions' tables: 5^j is held as a significand of 64 or 128 bits
// with its top bit set and a power of two.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace felt::powers {

// An unsigned integer of 256 bits, least significant word first: room for
// every power of five the tables need (5^66 has 154 bits) and twice it.
using Big = std::array<std::uint64_t, 4>;

constexpr int bit_length(const Big& x) {
  for (int i = 3; i >= 0; --i) {
    if (x[i] != 0) return 64 * i + 64 - std::countl_zero(x[i]);
  }
  return 0;
}

constexpr bool bit(const Big& x, int index) { return (x[index / 64] >> (index % 64) & 1) != 0; }

constexpr Big times_five(const Big& x) {
  Big out{};
  std::uint64_t carry = 0;
  for (int i = 0; i < 4; ++i) {
    // x * 5 = x * 4 + x, one word at a time, the carry at most 4.
    const std::uint64_t four = x[i] << 2;
    const std::uint64_t sum = four + x[i];
    const std::uint64_t total = sum + carry;
    out[i] = total;
    carry = (x[i] >> 62) + (sum < four ? 1 : 0) + (total < sum ? 1 : 0);
  }
  return out;
}

constexpr Big doubled(const Big& x) {
  return {x[0] << 1, x[1] << 1 | x[0] >> 63, x[2] << 1 | x[1] >> 63, x[3] << 1 | x[2] >> 63};
}

constexpr bool at_least(const Big& a, const Big& b) {
  for (int i = 3; i >= 0; --i) {
    if (a[i] != b[i]) return a[i] > b[i];
  }
  return true;
}

constexpr Big minus(const Big& a, const Big& b) {
  Big out{};
  std::uint64_t borrow = 0;
  for (int i = 0; i < 4; ++i) {
    out[i] = a[i] - b[i] - borrow;
    borrow = (a[i] < b[i] || (a[i] == b[i] && borrow != 0)) ? 1 : 0;
  }
  return out;
}

constexpr Big power_of_five(int k) {
  Big power{1, 0, 0, 0};
  for (int i = 0; i < k; ++i) power = times_five(power);
  return power;
}

// 5^j as significand * 2^exponent, the significand `Words` 64-bit words
// (most significant first) with its top bit set. Exact while 5^j fits;
// otherwise cut, and raised by one unit when `round_up` and bits were cut.
template <std::size_t Words>
struct Significand {
  std::array<std::uint64_t, Words> words;
  int exponent;
};

template <std::size_t Words>
constexpr Significand<Words> significand_of_power_of_five(int j, bool round_up) {
  constexpr int kBits = static_cast<int>(64 * Words);
  Big quotient{};
  bool inexact = false;
  int exponent = 0;
  if (j >= 0) {
    const Big power = power_of_five(j);
    const int length = bit_length(power);
    exponent = length - kBits;
    for (int i = 0; i < kBits; ++i) {  // bit i of the significand
      const int from = i + exponent;
      if (from >= 0 && bit(power, from)) quotient[i / 64] |= std::uint64_t{1} << (i % 64);
    }
    for (int from = 0; from < exponent; ++from) inexact = inexact || bit(power, from);
  } else {
    // 2^(length + kBits - 1) / 5^-j by long division, one bit at a time.
    const Big divisor = power_of_five(-j);
    const int length = bit_length(divisor);
    exponent = -(length + kBits - 1);
    Big remainder{1, 0, 0, 0};
    for (int i = 0; i < length + kBits - 1; ++i) {
      remainder = doubled(remainder);
      quotient = doubled(quotient);
      if (at_least(remainder, divisor)) {
        remainder = minus(remainder, divisor);
        quotient[0] |= 1;
      }
    }
    inexact = bit_length(remainder) != 0;
  }
  if (round_up && inexact) {  // never carries out: the significand is no power of two
    for (std::size_t i = 0; i < Words && ++quotient[i] == 0; ++i) {
    }
  }
  Significand<Words> out{};
  for (std::size_t i = 0; i < Words; ++i) out.words[i] = quotient[Words - 1 - i];
  out.exponent = exponent;
  return out;
}

}  // namespace felt::powers
