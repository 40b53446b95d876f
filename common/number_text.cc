// Placeholder until the exact conversion lands: right for integers and for
// most short decimals, not for every value.
#include "common/number_text.h"

#include <cstdio>
#include <cstring>

namespace felt {

NumberText integer_text(std::int16_t value) noexcept {
  NumberText text{};
  text.length = static_cast<std::uint8_t>(
      std::snprintf(text.bytes, sizeof text.bytes, value < 0 ? "%d" : " %d", value));
  return text;
}

NumberText number_text(float value) noexcept {
  NumberText text{};
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, value < 0 ? "%.7G" : " %.7G", static_cast<double>(value));
  std::size_t length = std::strlen(buffer);
  if (length > kMaxNumberTextBytes) length = kMaxNumberTextBytes;
  std::memcpy(text.bytes, buffer, length);
  text.length = static_cast<std::uint8_t>(length);
  return text;
}

}  // namespace felt
