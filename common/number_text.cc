#include "common/number_text.h"

#include <bit>
#include <cstring>

#include "common/number_digits.h"

namespace felt {
namespace {

constexpr int kShownDigits = 7;

// The seven digits that a number text shows at most, all of them written out
// (trailing zeros too), how many count, and the power of ten of the last one
// that counts.
struct ShownDigits {
  char digits[8];  // seven ASCII digits and a spare byte for 8-byte copies
  int count;
  int exponent;
};

// Cuts the string to seven digits. The eighth digit alone decides, so an exact
// half rounds away from zero: 1234567.5 -> 1234568, while 12345674999999999
// keeps 1234567. Trailing zeros do not count: 9999999.5 -> 1, exponent 7.
ShownDigits shown_digits(LeadingDigits leading) {
  std::uint32_t seven = leading.digits / 10;
  int exponent = leading.exponent + 1;
  if (leading.digits % 10 >= 5 && ++seven == 10000000) {
    seven = 1000000;
    ++exponent;
  }
  ShownDigits shown;
  shown.digits[7] = '0';
  int count = kShownDigits;
  bool trailing = true;
  for (int i = kShownDigits - 1; i >= 0; --i) {
    const std::uint32_t digit = seven % 10;
    seven /= 10;
    shown.digits[i] = static_cast<char>('0' + digit);
    if (trailing && digit == 0) {
      --count;
    } else {
      trailing = false;
    }
  }
  shown.count = count;
  shown.exponent = exponent + (kShownDigits - count);
  return shown;
}

// Copies 8 bytes, of which the first `count` (0 to 8) count: the output buffer
// always has room for the spare ones.
char* put(char* out, const char* bytes, int count) {
  std::memcpy(out, bytes, 8);
  return out + count;
}

// 1000, 7.5, .001: at most seven digits on either side of the point.
char* put_fixed(char* out, const ShownDigits& shown) {
  const int n = shown.count;
  const int q = shown.exponent;
  if (q >= 0) return put(out, shown.digits, n + q);  // the zeros are already there
  if (n + q > 0) {
    out = put(out, shown.digits, n + q);
    *out++ = '.';
    return put(out, shown.digits + n + q, -q);
  }
  *out++ = '.';  // no 0 before the point: .5
  out = put(out, "00000000", -(n + q));
  return put(out, shown.digits, n);
}

// 1.234568E+07, 1E-08, 1.401298E-45.
char* put_exponent_form(char* out, const ShownDigits& shown) {
  *out++ = shown.digits[0];
  if (shown.count > 1) {
    *out++ = '.';
    out = put(out, shown.digits + 1, shown.count - 1);
  }
  const int exponent = shown.exponent + shown.count - 1;
  const int magnitude = exponent < 0 ? -exponent : exponent;
  *out++ = 'E';
  *out++ = exponent < 0 ? '-' : '+';
  *out++ = static_cast<char>('0' + magnitude / 10);
  *out++ = static_cast<char>('0' + magnitude % 10);
  return out;
}

// The output buffer: a number text and room for the spare bytes of put().
constexpr std::size_t kBufferBytes = kMaxNumberTextBytes + 8;

NumberText finish(const char* bytes, const char* end) {
  NumberText text;
  std::memcpy(text.bytes, bytes, kMaxNumberTextBytes);
  text.length = static_cast<std::uint8_t>(end - bytes);
  return text;
}

}  // namespace

NumberText integer_text(std::int16_t value) noexcept {
  char bytes[kBufferBytes];
  bytes[0] = value < 0 ? '-' : ' ';
  // -32768 has no positive 16-bit counterpart.
  int magnitude = value < 0 ? -static_cast<int>(value) : value;
  char reversed[5];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  for (int i = 0; i < count; ++i) bytes[1 + i] = reversed[count - 1 - i];
  return finish(bytes, bytes + 1 + count);
}

NumberText number_text(float value) noexcept {
  // Read from the bits: no floating-point setting of the caller changes them.
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t magnitude_bits = bits & 0x7FFFFFFF;
  char bytes[kBufferBytes];
  char* out = bytes;
  if (magnitude_bits == 0) {  // negative zero too
    *out++ = ' ';
    *out++ = '0';
    return finish(bytes, out);
  }
  *out++ = (bits >> 31) != 0 ? '-' : ' ';
  // No value of the system is infinite or not a number; these texts only keep
  // such a value recognisable.
  if (magnitude_bits >= 0x7F800000) {
    out = put(out, magnitude_bits == 0x7F800000 ? "INF\0\0\0\0" : "NAN\0\0\0\0", 3);
    return finish(bytes, out);
  }
  const ShownDigits shown = shown_digits(leading_digits(std::bit_cast<float>(magnitude_bits)));
  const int q = shown.exponent;
  if (q >= -kShownDigits && shown.count + q <= kShownDigits) {
    out = put_fixed(out, shown);
  } else {
    out = put_exponent_form(out, shown);
  }
  return finish(bytes, out);
}

}  // namespace felt
