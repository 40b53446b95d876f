// A non-negative integer of up to 1280 bits in fixed storage: enough for the
// exact comparisons of the number scanner, whose operands stay below 2^900.
#pragma once

#include <cstdint>

namespace felt {

class BigInteger {
 public:
  explicit BigInteger(std::uint64_t value) noexcept;

  // this *= 5^count.
  void multiply_by_power_of_five(int count) noexcept;
  // this *= 2^count.
  void shift_left(int count) noexcept;

  // -1, 0 or 1 as a is less than, equal to or greater than b.
  friend int compare(const BigInteger& a, const BigInteger& b) noexcept;

 private:
  static constexpr int kLimbs = 40;  // 32 bits each
  void multiply(std::uint32_t factor) noexcept;

  std::uint32_t limbs_[kLimbs];  // least significant first
  int size_;                     // limbs in use; the top one is not 0
};

}  // namespace felt
