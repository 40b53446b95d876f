#include "common/number_text.h"

#include <cmath>

#include "common/number_digits.h"
#include "common/number_precision.h"

namespace felt {
namespace {

constexpr int kShownDigits = 7;

class TextWriter {
 public:
  explicit TextWriter(NumberText& text) : text_(text) {}
  void put(char byte) { text_.bytes[text_.length++] = byte; }
  void put_digits(const std::uint8_t* digits, int count) {
    for (int i = 0; i < count; ++i) put(static_cast<char>('0' + digits[i]));
  }
  void put_repeated(char byte, int count) {
    for (int i = 0; i < count; ++i) put(byte);
  }

 private:
  NumberText& text_;
};

// Cuts the string to seven digits. The eighth digit alone decides, so an exact
// half rounds away from zero: 1234567.5 -> 1234568, and a string such as
// 12345674999999999 keeps 1234567.
void keep_seven_digits(DigitString& text) {
  if (text.count > kShownDigits) {
    const bool round_up = text.digits[kShownDigits] >= 5;
    text.exponent += text.count - kShownDigits;
    text.count = kShownDigits;
    if (round_up) {
      while (text.count > 0 && text.digits[text.count - 1] == 9) {
        --text.count;
        ++text.exponent;
      }
      if (text.count == 0) {
        text.digits[0] = 1;  // 9999999.5 -> 1E+07
        text.count = 1;
      } else {
        ++text.digits[text.count - 1];
      }
    }
  }
  while (text.count > 1 && text.digits[text.count - 1] == 0) {
    --text.count;
    ++text.exponent;
  }
}

// 1000, 7.5, .001: at most seven digits on either side of the point.
void put_fixed(TextWriter& out, const DigitString& text) {
  const int n = text.count;
  const int q = text.exponent;
  if (q >= 0) {
    out.put_digits(text.digits, n);
    out.put_repeated('0', q);
  } else if (n + q > 0) {
    out.put_digits(text.digits, n + q);
    out.put('.');
    out.put_digits(text.digits + n + q, -q);
  } else {
    out.put('.');  // no 0 before the point: .5
    out.put_repeated('0', -(n + q));
    out.put_digits(text.digits, n);
  }
}

// 1.234568E+07, 1E-08, 1.401298E-45.
void put_exponent_form(TextWriter& out, const DigitString& text) {
  out.put_digits(text.digits, 1);
  if (text.count > 1) {
    out.put('.');
    out.put_digits(text.digits + 1, text.count - 1);
  }
  const int exponent = text.exponent + text.count - 1;
  out.put('E');
  out.put(exponent < 0 ? '-' : '+');
  const int magnitude = exponent < 0 ? -exponent : exponent;
  out.put(static_cast<char>('0' + magnitude / 10));
  out.put(static_cast<char>('0' + magnitude % 10));
}

}  // namespace

NumberText integer_text(std::int16_t value) noexcept {
  NumberText text{};
  TextWriter out(text);
  out.put(value < 0 ? '-' : ' ');
  // -32768 has no positive 16-bit counterpart.
  int magnitude = value < 0 ? -static_cast<int>(value) : value;
  std::uint8_t digits[5];
  int count = 0;
  do {
    digits[4 - count++] = static_cast<std::uint8_t>(magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  out.put_digits(digits + 5 - count, count);
  return text;
}

NumberText number_text(float value) noexcept {
  NumberText text{};
  TextWriter out(text);
  if (value == 0) {  // negative zero too
    out.put(' ');
    out.put('0');
    return text;
  }
  out.put(std::signbit(value) ? '-' : ' ');
  // No value of the system is infinite or not a number; these texts only keep
  // such a value recognisable.
  if (std::isnan(value) || std::isinf(value)) {
    const char* word = std::isnan(value) ? "NAN" : "INF";
    for (int i = 0; i < 3; ++i) out.put(word[i]);
    return text;
  }
  DigitString digits;
  {
    WorkingPrecision precision;
    digits = sixteen_digits(std::fabs(value));
  }
  keep_seven_digits(digits);
  const int q = digits.exponent;
  if (q >= -kShownDigits && digits.count + q <= kShownDigits) {
    put_fixed(out, digits);
  } else {
    put_exponent_form(out, digits);
  }
  return text;
}

}  // namespace felt
