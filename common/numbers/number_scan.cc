#include "common/numbers/number_scan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "common/failures/failures.h"
#include "common/numbers/number_nearest.h"

namespace felt {
namespace {

constexpr std::size_t kScanLimit = 255;  // characters looked at, from the number's start
constexpr int kKeptDigits = 18;
constexpr int kExponentCap = 32767;
constexpr std::uint64_t kSingleIntegerLimit = std::uint64_t{1} << 24;
constexpr int kLowestPower = -346;
constexpr int kHighestPower = 314;
// 10^0 to 10^17: the factors that pad the kept digits to eighteen.
constexpr std::array<std::uint64_t, kKeptDigits> kPaddings = [] {
  std::array<std::uint64_t, kKeptDigits> powers{};
  std::uint64_t power = 1;
  for (auto& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool is_inner_blank(char c) { return is_blank(c) || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// What a scanned number admits after it: "%" wants a 16-bit integer, "&" a
// 32-bit one; a number without digits, with a point or an exponent, is none.
struct IntegerRange {
  bool integer = false;
  std::int64_t value = 0;            // judged by %
  std::int64_t unsigned_digits = 0;  // judged by &: radix digits with their sign
};

// Takes a type suffix at `position` when there is one, and fails with "Type
// mismatch" when it is % or & and the number is not such an integer.
std::size_t take_suffix(std::string_view text, std::size_t position, std::size_t limit,
                        const IntegerRange& number) {
  if (position >= limit) return position;
  switch (text[position]) {
    case '!':
    case '#':
      return position + 1;
    case '%':
      if (!number.integer || number.value < -32768 || number.value > 32767) {
        raise_failure(kTypeMismatch);
      }
      return position + 1;
    case '&':
      if (!number.integer || number.unsigned_digits < -2147483648LL ||
          number.unsigned_digits > 2147483647LL) {
        raise_failure(kTypeMismatch);
      }
      return position + 1;
    default:
      return position;
  }
}

// The single-precision value nearest `wide`; "Overflow" beyond the largest.
float single_value(double wide) {
  float narrow;
  if (!nearest_single(wide, narrow)) raise_failure(kOverflow);
  return narrow;
}

// &H1F, &O17, &17, &H-1F: digits into 32 bits, then read as a 16-bit number
// when they fit 16 bits unsigned, else as a 32-bit one (&HFFFF -> -1,
// &H10000 -> 65536). No blanks are skipped inside, nor before a suffix.
ScanResult scan_radix(std::string_view text, std::size_t position) {
  ++position;  // the ampersand
  unsigned base = 8;
  if (position < text.size()) {
    const char letter = text[position];
    if (letter == 'H' || letter == 'h') {
      base = 16;
      ++position;
    } else if (letter == 'O' || letter == 'o') {
      ++position;
    }
  }
  const std::size_t limit = std::min(text.size(), position + kScanLimit);
  bool negative = false;
  if (position < limit && (text[position] == '-' || text[position] == '+')) {
    negative = text[position] == '-';
    ++position;
  }
  std::uint32_t digits = 0;
  bool any_digit = false;
  bool carried = false;
  while (position < limit) {
    const char c = text[position];
    unsigned digit;
    if (is_digit(c)) {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else {
      break;
    }
    if (digit >= base) break;
    ++position;
    // A digit that would carry past 32 bits is taken and ends the number; the
    // digits before it make the value.
    if (digits > (0xFFFFFFFFu - digit) / base) {
      carried = true;
      break;
    }
    digits = digits * base + digit;
    any_digit = true;
  }
  const std::uint32_t bits = negative ? 0u - digits : digits;
  const std::int32_t value =
      bits <= 0xFFFF ? static_cast<std::int16_t>(bits) : static_cast<std::int32_t>(bits);
  IntegerRange number;
  number.integer = any_digit && !carried;
  number.value = value;
  number.unsigned_digits = negative ? -std::int64_t{digits} : std::int64_t{digits};
  position = take_suffix(text, position, limit, number);
  return {single_value(value), position};
}

// The state of one decimal scan.
struct Decimal {
  std::uint64_t kept = 0;  // the first 18 significant digits
  int kept_count = 0;
  int before_point = 0;       // significant digits before the point, kept or not
  int zeros_after_point = 0;  // before the first significant digit
  int exponent = 0;           // saturates at 32767
  bool negative = false;
  bool exponent_negative = false;
  bool any_digit = false;  // in the mantissa, zeros too
  bool point = false;
  bool exponent_letter = false;
};

// A digit's value, or 10 or more for any other character.
unsigned digit_value(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0'; }

std::size_t skip_inner_blanks(std::string_view text, std::size_t position, std::size_t limit) {
  while (position < limit && is_inner_blank(text[position])) ++position;
  return position;
}

// Reads an optional sign, the mantissa and an optional exponent, skipping
// blanks, tabs, line feeds and carriage returns anywhere among them; stops
// before the first character that cannot continue the number.
std::size_t read_decimal(std::string_view text, std::size_t position, std::size_t limit,
                         Decimal& number) {
  position = skip_inner_blanks(text, position, limit);
  if (position < limit && (text[position] == '+' || text[position] == '-')) {
    number.negative = text[position] == '-';
    ++position;
  }
  // The mantissa, in locals that stay in registers. First the zeros before
  // the first significant digit: before the point they count for nothing,
  // after it they move the digits.
  bool point = false;
  bool any_digit = false;
  int zeros_after_point = 0;
  for (; position < limit; ++position) {
    const char c = text[position];
    if (c == '0') {
      any_digit = true;
      zeros_after_point += point ? 1 : 0;
    } else if (c == '.' && !point) {
      point = true;
    } else if (!is_inner_blank(c)) {
      break;
    }
  }
  // Then the significant digits: past the eighteenth they are dropped without
  // rounding, but before the point they still move it.
  std::uint64_t kept = 0;
  int significant = 0;
  int before_point = 0;
  for (; position < limit; ++position) {
    const char c = text[position];
    if (const unsigned digit = digit_value(c); digit < 10) {
      if (significant < kKeptDigits) kept = kept * 10 + digit;
      ++significant;
    } else if (c == '.' && !point) {
      point = true;
      before_point = significant;
    } else if (!is_inner_blank(c)) {
      break;  // a second point, a sign, a letter: 12-10-2024 ends after 12
    }
  }
  if (!point) before_point = significant;
  const int kept_count = std::min(significant, kKeptDigits);
  any_digit = any_digit || significant > 0;
  number.kept = kept;
  number.kept_count = kept_count;
  number.before_point = before_point;
  number.zeros_after_point = zeros_after_point;
  number.point = point;
  number.any_digit = any_digit;
  if (position == limit) return position;
  const char letter = text[position];
  if (letter != 'E' && letter != 'e' && letter != 'D' && letter != 'd') return position;
  number.exponent_letter = true;
  position = skip_inner_blanks(text, position + 1, limit);
  if (position < limit && (text[position] == '+' || text[position] == '-')) {
    number.exponent_negative = text[position] == '-';
    ++position;
  }
  int exponent = 0;
  for (; position < limit; ++position) {
    const char c = text[position];
    if (const unsigned digit = digit_value(c); digit < 10) {
      exponent = std::min(exponent * 10 + static_cast<int>(digit), kExponentCap);
    } else if (!is_inner_blank(c)) {
      break;
    }
  }
  number.exponent = exponent;
  return position;
}

// The power of ten that places the kept digits, padded to 18, where they
// were written; limited to a range beyond which every value overflows or
// reads as 0.
int placing_power(const Decimal& number) {
  const int exponent = number.exponent_negative ? -number.exponent : number.exponent;
  const int power = number.before_point > 0 ? exponent + number.before_point - kKeptDigits
                                            : exponent - kKeptDigits - number.zeros_after_point;
  return std::clamp(power, kLowestPower, kHighestPower);
}

// The nearest double-precision value of the number, then the nearest single,
// computed in integers (number_nearest.h) so that every processor and every
// floating-point setting gives the same value. Two exact shortcuts take the
// common scores, 1000 and 123.4.
float decimal_value(const Decimal& number) {
  if (number.kept == 0) return 0.0f;  // no significant digit: +0, whatever the sign
  const int power = placing_power(number);
  const int unpadded_power = power + kKeptDigits - number.kept_count;
  float narrow;
  if (unpadded_power == 0 && number.kept < kSingleIntegerLimit) {
    narrow = static_cast<float>(static_cast<std::int32_t>(number.kept));  // exact
  } else if (unpadded_power < 0 && unpadded_power >= -8 && number.kept < kSingleIntegerLimit) {
    narrow = nearest_single_of_quotient(static_cast<std::uint32_t>(number.kept), -unpadded_power);
  } else {
    if (!nearest_single_of_decimal(number.kept * kPaddings[kKeptDigits - number.kept_count], power,
                                   narrow)) {
      raise_failure(kOverflow);
    }
  }
  // The sign as a bit: an underflow keeps it ("-1E-50" -> -0).
  const std::uint32_t sign = number.negative ? 0x80000000u : 0;
  return std::bit_cast<float>(std::bit_cast<std::uint32_t>(narrow) | sign);
}

ScanResult scan_decimal(std::string_view text, std::size_t start) {
  const std::size_t limit = std::min(text.size(), start + kScanLimit);
  Decimal number;
  const std::size_t end = read_decimal(text, start, limit, number);
  const float value = decimal_value(number);
  IntegerRange integer;
  integer.integer = number.any_digit && !number.point && !number.exponent_letter;
  if (integer.integer) {
    // Eleven significant digits are beyond both ranges already.
    const std::int64_t magnitude =
        number.before_point > 11 ? std::int64_t{1} << 40 : static_cast<std::int64_t>(number.kept);
    integer.value = number.negative ? -magnitude : magnitude;
    integer.unsigned_digits = integer.value;
  }
  return {value, take_suffix(text, end, limit, integer)};
}

// The common scores, "1000", "-500", "123.4": a sign, then one to seven
// digits with at most one point among them, and nothing else. The value is
// the one the long way gives (one or no significant digit moved by the
// point, no exponent, no suffix, no blank), reached without its passes;
// false for any other text.
bool scan_plain_short(std::string_view text, float& value) {
  const char* next = text.data();
  const char* const end = text.data() + text.size();
  bool negative = false;
  if (next != end && (*next == '-' || *next == '+')) {
    negative = *next == '-';
    ++next;
  }
  constexpr std::ptrdiff_t kMostDigits = 7;  // below 2^24: every one a single exactly
  const std::ptrdiff_t length = end - next;
  if (length == 0 || length > kMostDigits + 1) return false;
  std::uint32_t digits = 0;
  const char* point = nullptr;
  for (; next != end; ++next) {
    if (const unsigned digit = digit_value(*next); digit < 10) {
      digits = digits * 10 + digit;
    } else if (*next == '.' && point == nullptr) {
      point = next;
    } else {
      return false;
    }
  }
  const std::ptrdiff_t digit_count = length - (point != nullptr ? 1 : 0);
  if (digit_count == 0 || digit_count > kMostDigits) return false;
  if (digits == 0) {
    value = 0.0f;  // no significant digit: +0, whatever the sign
    return true;
  }
  const int places = point != nullptr ? static_cast<int>(end - point - 1) : 0;
  const float narrow = places == 0 ? static_cast<float>(static_cast<std::int32_t>(digits))
                                   : nearest_single_of_quotient(digits, places);
  const std::uint32_t sign = negative ? 0x80000000u : 0;
  value = std::bit_cast<float>(std::bit_cast<std::uint32_t>(narrow) | sign);
  return true;
}

}  // namespace

ScanResult scan_single(std::string_view text) {
  float value;
  if (scan_plain_short(text, value)) return {value, text.size()};
  return detail::scan_single_long_way(text);
}

ScanResult detail::scan_single_long_way(std::string_view text) {
  std::size_t position = 0;
  while (position < text.size() && is_blank(text[position])) ++position;
  if (position < text.size() && text[position] == '&') return scan_radix(text, position);
  return scan_decimal(text, position);
}

}  // namespace felt
