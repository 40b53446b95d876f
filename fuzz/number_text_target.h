// Fuzz target: `number_text` of every single-precision value that the
// input's first four bytes spell (infinities and NaNs never reach it). The
// text has its documented shape, reads back through `scan_single` as a
// value within its seven digits, and that value prints the same text.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/failures.h"
#include "common/number_scan.h"
#include "common/number_text.h"
#include "fuzz/fuzz_support.h"

namespace felt::fuzz {

inline bool has_number_text_shape(std::string_view text, float value) {
  if (text.size() < 2 || text.size() > kMaxNumberTextBytes) return false;
  bool negative = value < 0;  // -0 prints as 0, with the blank
  if (text[0] != (negative ? '-' : ' ')) return false;
  std::string_view digits = text.substr(1);
  std::size_t exponent = digits.find('E');
  std::string_view mantissa = digits.substr(0, exponent);
  if (mantissa.empty() || mantissa.find_first_not_of("0123456789.") != std::string_view::npos) {
    return false;
  }
  if (mantissa.find('.') != mantissa.rfind('.')) return false;  // one point at most
  if (mantissa.back() == '.') return false;
  if (mantissa.size() > 1 && mantissa[0] == '0') return false;  // .5, never 0.5
  if (exponent == std::string_view::npos) return text.size() <= 9;
  std::string_view tail = digits.substr(exponent + 1);
  return tail.size() == 3 && (tail[0] == '+' || tail[0] == '-') &&
         tail.find_first_not_of("0123456789", 1) == std::string_view::npos &&
         (mantissa.size() == 1 || mantissa[1] == '.');
}

inline int fuzz_number_text(const std::uint8_t* data, std::size_t size) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, data, size < sizeof bits ? size : sizeof bits);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  if (!std::isfinite(value)) return 0;
  NumberText text = number_text(value);
  check(has_number_text_shape(text.view(), value), "a number text has the wrong shape");
  float back;
  try {
    back = scan_single(text.view()).value;
  } catch (const Failure&) {
    check(false, "a number text fails to scan");
    return 0;
  }
  // Seven digits: within half a unit of the seventh digit, plus the
  // rounding to single precision (a subnormal has fewer bits than that).
  float error = std::fabs(back - value);
  check(error <= 6e-7f * std::fabs(value) + 1.5e-45f, "a number text reads back too far off");
  NumberText again = number_text(back);
  check(again.view() == text.view(), "the value read back prints another text");
  return 0;
}

}  // namespace felt::fuzz
