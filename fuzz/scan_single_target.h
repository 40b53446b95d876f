// Fuzz target: `scan_single` over arbitrary text. It must give a finite
// value and an end inside the text, or fail with "Overflow" or "Type
// mismatch"; the value must not depend on what follows the end. A plain
// decimal number (a sign, digits with at most one point, an exponent)
// reads as the C library's correctly rounded strtod gives it, with the
// digits past the eighteenth significant one made zeros, cast to single
// precision: that proves the scanner's shortcuts against its one rule.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "common/failures/failures.h"
#include "common/numbers/number_scan.h"
#include "fuzz/fuzz_support.h"

namespace felt::fuzz {

inline bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The value of a plain decimal number that fills `text` (at most 255
// characters, an exponent of at most four digits), by strtod of the text
// with the digits past the eighteenth significant one made zeros, cast to
// single precision; +0 without a significant digit. Nothing for any other
// text.
inline std::optional<float> plain_decimal_value(std::string_view text) {
  if (text.size() > 255) return std::nullopt;
  std::string cut;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) cut += text[i++];
  int significant = 0;
  bool point = false;
  bool digit = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digit = true;
      if (c != '0' || significant > 0) ++significant;
      cut += significant > 18 ? '0' : c;
    } else if (c == '.' && !point) {
      point = true;
      cut += c;
    } else {
      break;
    }
  }
  if (!digit) return std::nullopt;
  if (i < text.size()) {
    if (text[i] != 'E' && text[i] != 'e') return std::nullopt;
    cut += text[i++];
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) cut += text[i++];
    if (i == text.size() || text.size() - i > 4) return std::nullopt;
    for (; i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      cut += text[i];
    }
  }
  if (significant == 0) return 0.0f;
  return static_cast<float>(std::strtod(cut.c_str(), nullptr));
}

inline int fuzz_scan_single(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<float> plain = plain_decimal_value(text);
  ScanResult result{};
  try {
    result = scan_single(text);
  } catch (const Failure& failure) {
    check(is_one_of(failure.number, {kOverflow, kTypeMismatch}),
          "the scanner raised an unexpected failure");
    check(!plain || (failure.number == kOverflow && std::isinf(*plain)),
          "a plain number within the range fails");
    return 0;
  }
  check(std::isfinite(result.value), "the scanner gave an infinity or a NaN");
  check(result.end <= text.size(), "the scanner ended beyond the text");
  check(!plain || same_bits(result.value, *plain),
        "a plain number reads as another value than the nearest");
  // The scanner left the rest unread, so the number alone reads the same.
  try {
    ScanResult alone = scan_single(text.substr(0, result.end));
    check(same_bits(alone.value, result.value), "the number alone reads as another value");
    check(alone.end == result.end, "the number alone ends elsewhere");
  } catch (const Failure&) {
    check(false, "the number alone fails to scan");
  }
  return 0;
}

}  // namespace felt::fuzz
