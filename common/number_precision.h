// The floating-point settings that the number conversions compute under.
#pragma once

#include <cstdint>

namespace felt {

// While it lives, x87 arithmetic runs in the working precision (64-bit
// significand) and SSE arithmetic keeps subnormals, both rounding to nearest
// with ties to even and with every exception masked; on destruction the
// caller's settings come back. Only settings that differ are written, so
// the common case costs two reads.
class WorkingPrecision {
 public:
  WorkingPrecision() noexcept;
  ~WorkingPrecision();
  WorkingPrecision(const WorkingPrecision&) = delete;
  WorkingPrecision& operator=(const WorkingPrecision&) = delete;

 private:
  std::uint16_t saved_x87_control_;
  std::uint32_t saved_sse_control_;
  bool x87_changed_ = false;
  bool sse_changed_ = false;
};

}  // namespace felt
