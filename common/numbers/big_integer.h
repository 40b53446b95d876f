// Unsigned integers too long for a machine word, in a fixed array: the
// exact steps of the number conversions (their tables of powers of five,
// built at compile time, and the scanner's exact rounding, at run time).
// Nothing is allocated; a result that would not fit is a bug, caught by an
// assert.
#pragma once

#include <array>
#include <bit>
#include <cassert>
#include <cstdint>

namespace felt {

// An unsigned integer of up to 32 * Limbs bits, in 32-bit limbs, least
// significant first, so that a limb times a limb, plus a carry, fits 64
// bits on every processor.
template <int Limbs>
class BigInteger {
 public:
  constexpr BigInteger() = default;
  constexpr explicit BigInteger(std::uint64_t value) {
    limbs_[0] = static_cast<std::uint32_t>(value);
    limbs_[1] = static_cast<std::uint32_t>(value >> 32);
    size_ = limbs_[1] != 0 ? 2 : limbs_[0] != 0 ? 1 : 0;
  }

  // The number of bits up to the highest set one: 0 for zero, 3 for 5.
  constexpr int bit_length() const {
    return size_ == 0 ? 0 : 32 * (size_ - 1) + static_cast<int>(std::bit_width(limbs_[size_ - 1]));
  }

  // The 64 bits from bit `low` up; `low` may be negative, zeros standing
  // below bit 0.
  constexpr std::uint64_t bits_from(int low) const {
    if (low < 0) return low <= -64 ? 0 : bits_from(0) << -low;
    const int index = low / 32;
    const int offset = low % 32;
    const std::uint64_t lower = limb(index) | std::uint64_t{limb(index + 1)} << 32;
    const std::uint64_t upper = limb(index + 2);
    return offset == 0 ? lower : lower >> offset | upper << (64 - offset);
  }

  // Whether a bit below bit `count` is set.
  constexpr bool any_bit_below(int count) const {
    for (int i = 0; i < size_ && 32 * i < count; ++i) {
      const std::uint32_t mask =
          count - 32 * i >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << (count - 32 * i)) - 1;
      if ((limbs_[i] & mask) != 0) return true;
    }
    return false;
  }

  constexpr void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < size_; ++i) {
      const std::uint64_t product = std::uint64_t{limbs_[i]} * factor + carry;
      limbs_[i] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) {
      assert(size_ < Limbs);
      limbs_[size_++] = static_cast<std::uint32_t>(carry);
    }
    if (factor == 0) size_ = 0;
  }

  // Divides by `divisor`, cutting, and gives the remainder.
  constexpr std::uint32_t divide(std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (int i = size_ - 1; i >= 0; --i) {
      const std::uint64_t current = remainder << 32 | limbs_[i];
      limbs_[i] = static_cast<std::uint32_t>(current / divisor);
      remainder = current % divisor;
    }
    trim();
    return static_cast<std::uint32_t>(remainder);
  }

  constexpr void shift_left(int count) {
    if (size_ == 0 || count == 0) return;
    const int words = count / 32;
    const int offset = count % 32;
    const int size = (bit_length() + count + 31) / 32;
    assert(size <= Limbs);
    for (int i = size - 1; i >= words; --i) {
      const std::uint64_t pair = std::uint64_t{limb(i - words)} << 32 | limb(i - words - 1);
      limbs_[i] = static_cast<std::uint32_t>(pair >> (32 - offset));
    }
    for (int i = 0; i < words; ++i) limbs_[i] = 0;
    size_ = size;
    trim();
  }

  // Takes `other`, which must not be greater, away.
  constexpr void subtract(const BigInteger& other) {
    assert(compare(*this, other) >= 0);
    std::uint32_t borrow = 0;
    for (int i = 0; i < size_; ++i) {
      const std::uint64_t taken = std::uint64_t{other.limb(i)} + borrow;
      borrow = limbs_[i] < taken ? 1 : 0;
      limbs_[i] = static_cast<std::uint32_t>(limbs_[i] - taken);
    }
    trim();
  }

  // Negative, zero or positive as a is less than, equal to or greater than b.
  friend constexpr int compare(const BigInteger& a, const BigInteger& b) {
    if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
    for (int i = a.size_ - 1; i >= 0; --i) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }

  constexpr bool is_zero() const { return size_ == 0; }

 private:
  // Limb `index`, 0 outside the number (below 0 or above its highest).
  constexpr std::uint32_t limb(int index) const {
    return index >= 0 && index < size_ ? limbs_[index] : 0;
  }

  constexpr void trim() {
    while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
  }

  std::array<std::uint32_t, Limbs> limbs_{};
  int size_ = 0;  // limbs in use: 0 for zero, else the highest nonzero one's index + 1
};

}  // namespace felt
