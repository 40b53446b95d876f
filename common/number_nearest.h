// Rounding a decimal value to double precision, and a double to single
// precision, each to the nearest value.
#pragma once

#include <cstdint>

namespace felt {

// digits * 10^power (digits from 10^17 to 10^18 - 1, power from -346 to 314)
// rounded to the nearest double-precision value, ties to even. A magnitude
// of (1 - 2^-54) * 2^1024 or more gives infinity. Magnitudes below about
// 2^-1000 give 0: they round to a single-precision zero either way, which is
// all that the scanner needs of them. Needs the working precision in force
// (number_precision.h).
double nearest_double(std::uint64_t digits, int power) noexcept;

// numerator / 10^places (numerator from 1 to 2^53, places from 1 to 19)
// rounded to the nearest double-precision value, ties to even, computed in
// integers: 1234 / 10 -> 123.4 (123.400000000000005684...).
double nearest_double_of_quotient(std::uint64_t numerator, int places) noexcept;

// numerator / 10^places (numerator below 2^24, places from 1 to 8) rounded
// straight to the nearest single-precision value, ties to even. For these
// quotients that is the same value as through the nearest double: a quotient
// that is not a single-precision midpoint itself lies at least 2^-52 of its
// size away from one (|n * 2^j - m * 10^places| >= 1 with m below 2^25), more
// than half a double-precision unit.
float nearest_single_of_quotient(std::uint32_t numerator, int places) noexcept;

// The single-precision value nearest `wide`, ties to even, computed in
// integers so that no floating-point setting bears on it: magnitudes below
// the normal range become subnormals, those of 2^-150 or less zeros, each
// keeping its sign. False, and `narrow` untouched, when it rounds beyond the
// largest single-precision value (a magnitude of 2^128 - 2^103 or more).
bool nearest_single(double wide, float& narrow) noexcept;

}  // namespace felt
