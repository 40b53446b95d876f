#include "common/numbers/number_text.h"

#include <bit>

#include "common/numbers/number_digits.h"

namespace felt {
namespace {

constexpr int kShownDigits = 7;

// Writes the `count` digits of `value`, most significant first, with a point
// after the first `whole` of them when 0 < whole < count: (1234, 4, 2) ->
// "12.34". Returns the end.
char* put_digits(char* out, std::uint32_t value, int count, int whole) {
  const bool point = whole > 0 && whole < count;
  char* const end = out + count + (point ? 1 : 0);
  char* p = end;
  for (int i = count - 1; i >= 0; --i) {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
    if (point && i == whole) *--p = '.';
  }
  return end;
}

char* put_repeated(char* out, char c, int count) {
  for (int i = 0; i < count; ++i) *out++ = c;
  return out;
}

// The digit part from the shown digits `digits` (n of them, the last
// not 0) and the power of ten q of the last one. Fixed form when at most
// seven digits stand on either side of the point: 1000, 7.5, .001. Exponent
// form otherwise: 1.234568E+07, 1E-08, 1.401298E-45.
char* put_digit_part(char* out, std::uint32_t digits, int n, int q) {
  if (q >= -kShownDigits && n + q <= kShownDigits) {
    if (q >= 0) return put_repeated(put_digits(out, digits, n, n), '0', q);
    if (n + q > 0) return put_digits(out, digits, n, n + q);
    *out++ = '.';  // no 0 before the point: .5
    return put_digits(put_repeated(out, '0', -(n + q)), digits, n, n);
  }
  out = put_digits(out, digits, n, 1);
  const int exponent = q + n - 1;
  const int magnitude = exponent < 0 ? -exponent : exponent;
  *out++ = 'E';
  *out++ = exponent < 0 ? '-' : '+';
  *out++ = static_cast<char>('0' + magnitude / 10);
  *out++ = static_cast<char>('0' + magnitude % 10);
  return out;
}

void finish(NumberText& text, const char* end) {
  text.length = static_cast<std::uint8_t>(end - text.bytes);
}

}  // namespace

NumberText integer_text(std::int16_t value) noexcept {
  NumberText text;
  text.bytes[0] = value < 0 ? '-' : ' ';
  // -32768 has no positive 16-bit counterpart.
  const auto magnitude = static_cast<std::uint32_t>(value < 0 ? -static_cast<int>(value) : value);
  int count = 1;
  for (std::uint32_t rest = magnitude / 10; rest != 0; rest /= 10) ++count;
  finish(text, put_digits(text.bytes + 1, magnitude, count, count));
  return text;
}

NumberText number_text(float value) noexcept {
  NumberText text;
  // Read from the bits, and computed in integers: no floating-point setting
  // of the caller and no processor changes the text.
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t magnitude_bits = bits & 0x7FFFFFFF;
  char* out = text.bytes;
  if (magnitude_bits == 0) {  // negative zero too
    *out++ = ' ';
    *out++ = '0';
    finish(text, out);
    return text;
  }
  *out++ = (bits >> 31) != 0 ? '-' : ' ';
  // No value of the system is infinite or not a number; these texts only keep
  // such a value recognisable.
  if (magnitude_bits >= 0x7F800000) {
    const char* name = magnitude_bits == 0x7F800000 ? "INF" : "NAN";
    for (int i = 0; i < 3; ++i) *out++ = name[i];
    finish(text, out);
    return text;
  }
  // Seven digits rounded half up by the eighth alone: 1234567.5 -> 1234568,
  // 1234567.4999999 keeps 1234567, and seven nines carry to a single 1
  // (9999999.5 -> 1E+07). The rule takes the eighth digit after rounding at
  // the seventeenth, which would change the text only where a 4 is followed
  // by eight nines and a digit of 5 or more; here it is the exact value's
  // eighth, cut. The texts are the same for every float: the exhaustive
  // check (bench/number_text_exhaustive.cc).
  const LeadingDigits leading = leading_digits(std::bit_cast<float>(magnitude_bits));
  std::uint32_t digits = leading.digits / 10;
  int q = leading.exponent + 1;
  if (leading.digits % 10 >= 5 && ++digits == 10000000) {
    digits = 1000000;
    ++q;
  }
  int n = kShownDigits;
  while (digits % 10 == 0) {  // trailing zeros do not count
    digits /= 10;
    --n;
    ++q;
  }
  finish(text, put_digit_part(out, digits, n, q));
  return text;
}

}  // namespace felt
