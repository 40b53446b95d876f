// The floating-point settings that the number conversions compute under.
#pragma once

#include <cstdint>
#include <cstring>

namespace felt {

// While it lives, x87 arithmetic (long double) runs in the working precision,
// a 64-bit significand, rounding to nearest with ties to even, with every
// exception masked; on destruction the caller's setting comes back. Only a
// setting that differs is written, so the common case costs one cheap read.
// The conversions do no other floating-point arithmetic whose result depends
// on a setting: they round to double and single precision in integers, and
// so never read the costly SSE control register.
class WorkingPrecision {
 public:
  WorkingPrecision() noexcept : saved_(control()) {
    const auto wanted = static_cast<std::uint16_t>((saved_ & ~kFields) | kWanted);
    if (wanted != saved_) {
      set_control(wanted);
      changed_ = true;
    }
  }
  ~WorkingPrecision() {
    if (changed_) set_control(saved_);
  }
  WorkingPrecision(const WorkingPrecision&) = delete;
  WorkingPrecision& operator=(const WorkingPrecision&) = delete;

 private:
  // Control word: exception masks (bits 0-5), precision (bits 8-9, 3 = 64
  // significand bits), rounding (bits 10-11, 0 = nearest).
  static constexpr std::uint16_t kFields = 0x0F3F;
  static constexpr std::uint16_t kWanted = 0x033F;

  static std::uint16_t control() noexcept {
    std::uint16_t word;
    asm volatile("fnstcw %0" : "=m"(word) : : "memory");
    return word;
  }
  static void set_control(std::uint16_t word) noexcept {
    asm volatile("fldcw %0" : : "m"(word) : "memory");
  }

  std::uint16_t saved_;
  bool changed_ = false;
};

// The two fields of an 80-bit extended value: the 64-bit significand (its
// top bit the integer bit) and the sign with the 15-bit biased exponent.
struct ExtendedBits {
  std::uint64_t significand;
  std::uint16_t sign_exponent;
};

inline ExtendedBits extended_bits(long double x) noexcept {
  unsigned char bytes[sizeof x];
  std::memcpy(bytes, &x, sizeof x);
  ExtendedBits bits;
  std::memcpy(&bits.significand, bytes, 8);
  std::memcpy(&bits.sign_exponent, bytes + 8, 2);
  return bits;
}

}  // namespace felt
