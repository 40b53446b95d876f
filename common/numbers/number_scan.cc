#include "common/numbers/number_scan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "common/failures/failures.h"
#include "common/numbers/number_nearest.h"

namespace felt {
namespace {

constexpr std::ptrdiff_t kScanLimit = 255;  // characters looked at, from the number's start
constexpr int kKeptDigits = 18;
constexpr int kExponentCap = 32767;
constexpr std::uint64_t kSingleIntegerLimit = std::uint64_t{1} << 24;
constexpr int kLowestPower = -346;
constexpr int kHighestPower = 314;
// 10^0 to 10^18: the factors that pad the kept digits to eighteen, and the
// bounds of the digit counts.
constexpr std::array<std::uint64_t, kKeptDigits + 1> kPowersOfTen = [] {
  std::array<std::uint64_t, kKeptDigits + 1> powers{};
  std::uint64_t power = 1;
  for (auto& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

// Blanks, tabs and line feeds; carriage returns too inside a decimal number.
// Tested below the blank first: most characters are above it.
bool is_blank(char c) { return c <= ' ' && (c == ' ' || c == '\t' || c == '\n'); }
bool is_inner_blank(char c) {
  return c <= ' ' && (c == ' ' || c == '\t' || c == '\n' || c == '\r');
}

// A digit's value, or 10 or more for any other character.
unsigned digit_value(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0'; }

// The scan looks at the characters from `next` up to `limit`, which lies no
// more than 255 characters after the number's start.
const char* scan_limit(const char* start, const char* end) {
  return start + std::min(end - start, kScanLimit);
}

const char* skip_inner_blanks(const char* next, const char* limit) {
  while (next != limit && is_inner_blank(*next)) ++next;
  return next;
}

// Takes an optional sign: true for a minus sign. The mantissa, the exponent
// and a radix number each may begin with one ("-5", "1E+3", "&H-1F");
// nowhere else does a sign continue a number.
bool take_sign(const char*& next, const char* limit) {
  if (next != limit && (*next == '-' || *next == '+')) [[unlikely]] {
    return *next++ == '-';
  }
  return false;
}

// What a scanned number admits after it: "%" wants a 16-bit integer, "&" a
// 32-bit one; a number without digits, with a point or an exponent, is none.
struct IntegerRange {
  bool integer = false;
  std::int64_t value = 0;            // judged by %
  std::int64_t unsigned_digits = 0;  // judged by &: radix digits with their sign
};

// Takes a type suffix when there is one, and fails with "Type mismatch" when
// it is % or & and the number is not such an integer; `integer_range` gives
// the number's range, asked for only then.
template <typename Range>
const char* take_suffix(const char* next, const char* limit, Range integer_range) {
  if (next == limit) return next;
  const char suffix = *next;
  if (suffix == '!' || suffix == '#') return next + 1;
  if (suffix != '%' && suffix != '&') return next;
  const IntegerRange number = integer_range();
  const bool admitted = suffix == '%'
                            ? number.integer && number.value >= -32768 && number.value <= 32767
                            : number.integer && number.unsigned_digits >= -2147483648LL &&
                                  number.unsigned_digits <= 2147483647LL;
  if (!admitted) raise_failure(kTypeMismatch);
  return next + 1;
}

// &H1F, &O17, &17, &H-1F: digits into 32 bits, then read as a 16-bit number
// when they fit 16 bits unsigned, else as a 32-bit one (&HFFFF -> -1,
// &H10000 -> 65536). No blanks are skipped inside, nor before a suffix.
const char* scan_radix(const char* next, const char* end, float& value) {
  ++next;  // the ampersand
  unsigned base = 8;
  if (next != end) {
    if (*next == 'H' || *next == 'h') {
      base = 16;
      ++next;
    } else if (*next == 'O' || *next == 'o') {
      ++next;
    }
  }
  const char* const limit = scan_limit(next, end);
  const bool negative = take_sign(next, limit);
  std::uint32_t digits = 0;
  bool any_digit = false;
  bool carried = false;
  for (; next != limit; ++next) {
    const char c = *next;
    unsigned digit;
    if (digit_value(c) < 10) {
      digit = digit_value(c);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else {
      break;
    }
    if (digit >= base) break;
    // A digit that would carry past 32 bits is taken and ends the number; the
    // digits before it make the value.
    if (digits > (0xFFFFFFFFu - digit) / base) {
      carried = true;
      ++next;
      break;
    }
    digits = digits * base + digit;
    any_digit = true;
  }
  const std::uint32_t bits = negative ? 0u - digits : digits;
  const std::int32_t number =
      bits <= 0xFFFF ? static_cast<std::int16_t>(bits) : static_cast<std::int32_t>(bits);
  IntegerRange range;
  range.integer = any_digit && !carried;
  range.value = number;
  range.unsigned_digits = negative ? -std::int64_t{digits} : std::int64_t{digits};
  next = take_suffix(next, limit, [&] { return range; });
  // A 32-bit integer is a double exactly, and always near enough a single
  // (&H7FFFFFFF -> 2147483648).
  [[maybe_unused]] const bool fits = nearest_single(number, value);
  assert(fits);
  return next;
}

// The state of one decimal scan. Its value is
// kept * 10^(exponent - after_point + dropped).
struct Decimal {
  std::uint64_t kept = 0;  // the first 18 significant digits, as an integer
  int digits = 0;          // in the mantissa, zeros and dropped ones too
  int after_point = 0;     // digits after the point, dropped ones too
  int dropped = 0;         // significant digits past the eighteenth
  int exponent = 0;        // with its sign; its digits saturate at 32767
  bool negative = false;
  bool point = false;
  bool exponent_letter = false;
};

// Reads the mantissa: digits with at most one point among or before them,
// blanks, tabs, line feeds and carriage returns skipped among them; stops
// before a second point, a sign, a letter ("12-10-2024" ends after 12). A
// digit is kept while fewer than 18 significant ones are (kept below
// 10^17); later ones are dropped without rounding, but still move the
// point.
const char* read_mantissa(const char* next, const char* limit, Decimal& number) {
  // In locals, which stay in registers. The digits are counted from the
  // characters read, less the point and the blanks, which are rare.
  const char* const start = next;
  const char* point = nullptr;
  std::uint64_t kept = 0;
  int dropped = 0;
  int blanks = 0;
  int blanks_before_point = 0;
  for (; next != limit; ++next) {
    if (const unsigned digit = digit_value(*next); digit < 10) {
      if (kept < kPowersOfTen[kKeptDigits - 1]) {
        kept = kept * 10 + digit;
      } else {
        ++dropped;
      }
    } else if (*next == '.' && point == nullptr) {
      point = next;
      blanks_before_point = blanks;
    } else if (is_inner_blank(*next)) {
      ++blanks;
    } else {
      break;
    }
  }
  number.kept = kept;
  number.dropped = dropped;
  number.point = point != nullptr;
  number.digits = static_cast<int>(next - start) - blanks - (number.point ? 1 : 0);
  number.after_point =
      number.point ? static_cast<int>(next - point) - 1 - (blanks - blanks_before_point) : 0;
  return next;
}

// Reads an optional exponent: the letter E or D in either case, blanks
// skipped after it, an optional sign, digits. The letter is taken without a
// digit ("1E" -> 1).
const char* read_exponent(const char* next, const char* limit, Decimal& number) {
  if (next == limit) return next;
  const char letter = static_cast<char>(*next | 0x20);  // lower case, for a letter
  if (letter != 'e' && letter != 'd') return next;
  number.exponent_letter = true;
  next = skip_inner_blanks(next + 1, limit);
  const bool negative = take_sign(next, limit);
  int exponent = 0;
  for (; next != limit; ++next) {
    if (const unsigned digit = digit_value(*next); digit < 10) {
      exponent = std::min(exponent * 10 + static_cast<int>(digit), kExponentCap);
    } else if (!is_inner_blank(*next)) {
      break;
    }
  }
  number.exponent = negative ? -exponent : exponent;
  return next;
}

// The number of decimal digits of `kept`, 1 to 18.
int digit_count(std::uint64_t kept) {
  // bit_width * log10(2), cut, is the count or one less: 0 to 18.
  const int estimate = static_cast<int>(std::bit_width(kept)) * 1233 >> 12;
  return estimate + (kept >= kPowersOfTen[estimate] ? 1 : 0);
}

// The value of the number: the nearest double-precision value, then the
// nearest single, computed in integers (number_nearest.h) so that every
// processor and every floating-point setting gives the same value. Two exact
// ways take the common scores, 1000 and 123.4, which are singles' integers
// or their quotients by a small power of ten. Inlined into both its
// callers: for a plain number a call would cost a sixth of the scan.
[[gnu::always_inline]] inline float decimal_value(const Decimal& number) {
  if (number.kept == 0) return 0.0f;  // no significant digit: +0, whatever the sign ("-0")
  // The power of ten of the last kept digit. Neither the exponent (at most
  // 32767 either way) nor the digit counts (at most 255) can wrap it.
  const int power = number.exponent - number.after_point + number.dropped;
  float narrow;
  if (power == 0 && number.kept < kSingleIntegerLimit) [[likely]] {
    narrow = static_cast<float>(static_cast<std::int32_t>(number.kept));  // exact
  } else if (power < 0 && power >= -8 && number.kept < kSingleIntegerLimit) {
    narrow = nearest_single_of_quotient(static_cast<std::uint32_t>(number.kept), -power);
  } else {
    // Padded to 18 digits, whose power is limited to a range beyond which
    // every value overflows or reads as 0.
    const int padding = kKeptDigits - digit_count(number.kept);
    const int placing_power = std::clamp(power - padding, kLowestPower, kHighestPower);
    if (!nearest_single_of_decimal(number.kept * kPowersOfTen[padding], placing_power, narrow)) {
      raise_failure(kOverflow);
    }
  }
  // The sign as a bit: an underflow keeps it ("-1E-50" -> -0).
  const std::uint32_t sign = number.negative ? 0x80000000u : 0;
  return std::bit_cast<float>(std::bit_cast<std::uint32_t>(narrow) | sign);
}

// What a % or & after the number judges: an integer when it was written
// with digits only.
IntegerRange integer_range(const Decimal& number) {
  IntegerRange range;
  range.integer = number.digits > 0 && !number.point && !number.exponent_letter;
  if (range.integer) {
    // A dropped digit makes 19 significant ones, beyond both ranges.
    const std::int64_t magnitude =
        number.dropped > 0 ? std::int64_t{1} << 62 : static_cast<std::int64_t>(number.kept);
    range.value = number.negative ? -magnitude : magnitude;
    range.unsigned_digits = range.value;
  }
  return range;
}

// A decimal number: an optional sign, the mantissa, an optional exponent,
// a suffix. Blanks, tabs, line feeds and carriage returns are skipped
// anywhere inside it, and before the suffix.
const char* scan_decimal(const char* next, const char* end, float& value) {
  const char* const limit = scan_limit(next, end);
  Decimal number;
  next = skip_inner_blanks(next, limit);
  number.negative = take_sign(next, limit);
  next = read_mantissa(next, limit, number);
  next = read_exponent(next, limit, number);
  value = decimal_value(number);
  return take_suffix(next, limit, [&] { return integer_range(number); });
}

// The common field, a plain number that fills the text: a sign, then at
// most nine digits and points, digits with at most one point among them
// ("1000", "-500", "123.4"). Read without the steps that look for what it
// lacks (blanks, a radix, digits to drop, an exponent, a suffix), but its
// sign by take_sign and its value by decimal_value, as every number's.
// False for any other text, which scan_number reads.
bool read_plain(const char* next, const char* end, Decimal& number) {
  number.negative = take_sign(next, end);
  if (next == end || end - next > 9) return false;
  const char* point = nullptr;
  std::uint32_t kept = 0;  // below 10^9
  for (const char* c = next; c != end; ++c) {
    if (const unsigned digit = digit_value(*c); digit < 10) {
      kept = kept * 10 + digit;
    } else if (digit == digit_value('.') && point == nullptr) {
      point = c;
    } else {
      return false;
    }
  }
  number.kept = kept;
  number.point = point != nullptr;
  number.after_point = number.point ? static_cast<int>(end - point) - 1 : 0;
  return true;
}

// Any number, from the start of the text: after blanks, tabs and line
// feeds, a radix number or a decimal one. Out of line, so that the plain
// numbers' way through scan_single needs none of its registers.
[[gnu::noinline]] ScanResult scan_number(std::string_view text) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* next = begin;
  while (next != end && is_blank(*next)) ++next;
  float value;
  next =
      next != end && *next == '&' ? scan_radix(next, end, value) : scan_decimal(next, end, value);
  return {value, static_cast<std::size_t>(next - begin)};
}

}  // namespace

ScanResult scan_single(std::string_view text) {
  if (Decimal number; read_plain(text.data(), text.data() + text.size(), number)) {
    return {decimal_value(number), text.size()};
  }
  return scan_number(text);
}

}  // namespace felt
