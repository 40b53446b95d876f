/*
 * Holds a non-negative integer as 32-bit limbs, least significant first, with `size_` counting the
 * limbs in use and the top one never 0, so zero has size 0. Multiplying, shifting and comparing
 * all keep that rule, and the asserts catch a result that would pass the 40 limbs.
 */
#include "common/number_big_integer.h"

#include <cassert>

namespace felt {

// 2^32 + 5 becomes limbs {5, 1} with size 2.
BigInteger::BigInteger(std::uint64_t value) noexcept : limbs_{}, size_(0) {
  while (value != 0) {
    limbs_[size_++] = static_cast<std::uint32_t>(value);
    value >>= 32;
  }
}

void BigInteger::multiply(std::uint32_t factor) noexcept {
  std::uint64_t carry = 0;
  for (int i = 0; i < size_; ++i) {
    const std::uint64_t product = std::uint64_t{limbs_[i]} * factor + carry;
    limbs_[i] = static_cast<std::uint32_t>(product);
    carry = product >> 32;
  }
  // The last carry is below 2^32, so at most one limb is added.
  if (carry != 0) {
    assert(size_ < kLimbs);
    limbs_[size_++] = static_cast<std::uint32_t>(carry);
  }
}

void BigInteger::multiply_by_power_of_five(int count) noexcept {
  constexpr std::uint32_t kFiveToThe13 = 1220703125;  // the largest power of 5 in 32 bits
  for (; count >= 13; count -= 13) multiply(kFiveToThe13);
  std::uint32_t rest = 1;
  // `rest` is at most 5^12. With count 15: one multiply by 5^13, then `rest` is 25.
  for (; count > 0; --count) rest *= 5;
  multiply(rest);
}

void BigInteger::shift_left(int count) noexcept {
  if (size_ == 0 || count == 0) return;
  const int words = count / 32;
  const int bits = count % 32;
  assert(size_ + words + 1 <= kLimbs);
  std::uint32_t top = 0;
  if (bits != 0) top = limbs_[size_ - 1] >> (32 - bits);
  // The loop runs from the top down because each limb moves up by `words`, so every source limb is
  // read before it is overwritten.
  for (int i = size_ - 1; i >= 0; --i) {
    const std::uint32_t lower = (bits != 0 && i > 0) ? limbs_[i - 1] >> (32 - bits) : 0;
    limbs_[i + words] = (bits != 0 ? limbs_[i] << bits : limbs_[i]) | lower;
  }
  for (int i = 0; i < words; ++i) limbs_[i] = 0;
  size_ += words;
  if (top != 0) limbs_[size_++] = top;
}

int compare(const BigInteger& a, const BigInteger& b) noexcept {
  // The top limb is never 0, so the value with more limbs is the larger.
  if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
  for (int i = a.size_ - 1; i >= 0; --i) {
    if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
  }
  return 0;
}

}  // namespace felt
