// Rounding a decimal value, digits times a power of ten, to double precision.
#pragma once

#include <cstdint>

namespace felt {

// digits * 10^power (digits from 10^17 to 10^18 - 1, power from -346 to 314)
// rounded to the nearest double-precision value, ties to even. A magnitude
// of (1 - 2^-54) * 2^1024 or more gives infinity. Magnitudes below 2^-1000
// give 0: they round to a single-precision zero either way, which is all
// that the scanner needs of them. Needs the working precision in force
// (number_precision.h).
double nearest_double(std::uint64_t digits, int power) noexcept;

}  // namespace felt
