// Rounding a decimal value to double precision, and a double to single
// precision, each to the nearest value, ties to even, alike on every
// processor and under any floating-point setting of the caller.
#pragma once

#include <cstdint>

namespace felt {

// digits * 10^power (digits from 10^17 to 10^18 - 1, power from -346 to 314)
// rounded to the nearest double-precision value. False, and `wide`
// untouched, for a magnitude of (1 - 2^-54) * 2^1024 or more. Magnitudes
// below the double-precision range give 0.
bool nearest_double(std::uint64_t digits, int power, double& wide) noexcept;

// digits * 10^power (as for nearest_double) rounded to the nearest double,
// then that to the nearest single-precision value: the same as the two
// calls, in one step. False for a magnitude beyond either range.
bool nearest_single_of_decimal(std::uint64_t digits, int power, float& narrow) noexcept;

// numerator / 10^places (numerator below 2^24, places from 1 to 8) rounded
// straight to the nearest single-precision value, in integers. For these
// quotients that is the same value as through the nearest double: a quotient
// that is not a single-precision midpoint itself lies at least 2^-52 of its
// size away from one (|n * 2^j - m * 10^places| >= 1 with m below 2^25), more
// than half a double-precision unit. 1234 / 10 -> 123.4f.
float nearest_single_of_quotient(std::uint32_t numerator, int places) noexcept;

// The single-precision value nearest `wide`, computed in integers:
// magnitudes below the normal range become subnormals, those of 2^-150 or
// less zeros, each keeping its sign. False, and `narrow` untouched, when it
// rounds beyond the largest single-precision value (a magnitude of
// 2^128 - 2^103 or more).
bool nearest_single(double wide, float& narrow) noexcept;

}  // namespace felt
