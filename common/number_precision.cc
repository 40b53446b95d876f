/*
 * Saves the caller's x87 control word and MXCSR, then switches both to the settings the
 * conversions need, writing a register only when its value differs. The destructor writes back
 * only the registers that were changed, so one object must cover the whole conversion, from
 * construction to the end of its scope.
 */
#include "common/number_precision.h"

#include <xmmintrin.h>

namespace felt {
namespace {

// x87 control word: exception masks (bits 0-5), precision control (bits 8-9,
// 3 = 64-bit significand), rounding control (bits 10-11, 0 = nearest).
constexpr std::uint16_t kX87Masks = 0x003F;
constexpr std::uint16_t kX87Precision = 0x0300;
constexpr std::uint16_t kX87Rounding = 0x0C00;
constexpr std::uint16_t kX87Wanted = kX87Masks | kX87Precision;

// MXCSR: denormals-are-zero (bit 6), exception masks (bits 7-12), rounding
// (bits 13-14, 0 = nearest), flush-to-zero (bit 15).
constexpr std::uint32_t kSseDenormalsAreZero = 0x0040;
constexpr std::uint32_t kSseMasks = 0x1F80;
constexpr std::uint32_t kSseRounding = 0x6000;
constexpr std::uint32_t kSseFlushToZero = 0x8000;

std::uint16_t x87_control() noexcept {
  std::uint16_t word;
  asm volatile("fnstcw %0" : "=m"(word) : : "memory");
  return word;
}

void set_x87_control(std::uint16_t word) noexcept { asm volatile("fldcw %0" : : "m"(word) : "memory"); }

}  // namespace

WorkingPrecision::WorkingPrecision() noexcept
    : saved_x87_control_(x87_control()), saved_sse_control_(_mm_getcsr()) {
  // The rounding bits are cleared and not set again, which leaves 0, round to nearest. With the
  // usual word 0x037F, (0x037F & ~0x0F3F) | 0x033F = 0x037F, so nothing is written.
  const std::uint16_t x87 = static_cast<std::uint16_t>(
      (saved_x87_control_ & ~(kX87Masks | kX87Precision | kX87Rounding)) | kX87Wanted);
  if (x87 != saved_x87_control_) {
    set_x87_control(x87);
    x87_changed_ = true;
  }
  const std::uint32_t sse =
      (saved_sse_control_ & ~(kSseDenormalsAreZero | kSseRounding | kSseFlushToZero)) | kSseMasks;
  if (sse != saved_sse_control_) {
    _mm_setcsr(sse);
    sse_changed_ = true;
  }
}

WorkingPrecision::~WorkingPrecision() {
  // Only a register that the constructor wrote is written back.
  if (x87_changed_) set_x87_control(saved_x87_control_);
  if (sse_changed_) _mm_setcsr(saved_sse_control_);
}

}  // namespace felt
