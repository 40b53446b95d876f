// Fuzz target: `number_text` of every single-precision value that the
// input's first four bytes spell (infinities and NaNs never reach it). The
// text has its documented shape and reads back through `scan_single` as the
// value nearest to it (the C library's correctly rounded strtod, then a cast
// to single), within its seven digits. That value prints the same text
// wherever the floats lie closer together than a unit of the seventh digit.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "common/failures/failures.h"
#include "common/numbers/number_scan.h"
#include "common/numbers/number_text.h"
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

// The nearest double of `text`.
inline double nearest_double(std::string_view text) {
  const std::string terminated(text);
  return std::strtod(terminated.c_str(), nullptr);
}

// The wider of the two spaces between `value` and its neighbouring floats.
inline double float_gap(float value) {
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  const double up = static_cast<double>(std::nextafter(value, kInfinity)) - value;
  const double down = value - static_cast<double>(std::nextafter(value, -kInfinity));
  return up > down ? up : down;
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
  const float nearest = static_cast<float>(nearest_double(text.view()));
  check(std::memcmp(&back, &nearest, sizeof back) == 0,
        "a number text reads back as another value than the nearest");
  // Seven digits need not name a float of their own: just below a power of
  // ten the floats can lie further apart than a unit of the seventh digit,
  // so " 1E+28", printed for 1.00000006E+28, reads back as the float nearest
  // to it, 9.99999944E+27, whose text is " 9.999999E+27". Only there may the
  // text read back print another one.
  NumberText again = number_text(back);
  if (again.view() != text.view()) {
    const double step = std::fabs(nearest_double(text.view()) - nearest_double(again.view()));
    check(float_gap(back) > step, "the value read back prints another text");
  }
  return 0;
}

}  // namespace felt::fuzz
