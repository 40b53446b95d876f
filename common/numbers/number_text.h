// The texts of numbers: the integer text of a 16-bit integer and the number
// text of a single-precision value, each starting with its sign position
// (a blank, or the minus sign for a negative value).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace felt {

constexpr std::size_t kMaxNumberTextBytes = 13;

// A number's text held by value: no allocation.
struct NumberText {
  char bytes[kMaxNumberTextBytes];
  std::uint8_t length;
  std::string_view view() const { return {bytes, length}; }
};

// 1 -> " 1"; -32768 -> "-32768"; 0 -> " 0". 2 to 6 bytes.
NumberText integer_text(std::int16_t value) noexcept;

// At most seven significant digits, fixed or exponent form, 2 to 13 bytes:
// 1000 -> " 1000"; 0.5 -> " .5"; 12345678 -> " 1.234568E+07";
// 1234567.5 -> " 1234568"; -0.0 -> " 0". The digits are the exact value
// rounded half up to sixteen significant digits, then to seven by the
// eighth digit alone, half up. They are computed as the exact value's first
// eight digits rounded by the eighth, which gives the same text for every
// float: the exhaustive check (bench/number_text_exhaustive.cc) compares
// the two on all of them. Infinities and NaNs,
// which no value of the system holds, give " INF", "-INF", " NAN" or "-NAN".
// The same text on every processor, whatever the caller's floating-point
// settings, which it leaves alone.
NumberText number_text(float value) noexcept;

}  // namespace felt
