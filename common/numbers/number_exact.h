// The nearest double-precision value of a decimal number, found exactly in
// long integers: the scanner's way where its fast product cannot decide.
#pragma once

#include <cstdint>

namespace felt {

// digits * 10^power (digits from 10^17 to 10^18 - 1, power from -346 to
// 314) rounded to the nearest double-precision value, ties to even. False,
// and `wide` untouched, for a magnitude of (1 - 2^-54) * 2^1024 or more;
// subnormals below 2^-1022, and 0 at 2^-1075 or less. Integer arithmetic
// only, on numbers of up to 896 bits: slow beside the product (microseconds
// at the ends of the range), but exact on every processor.
// 900719925474099300 * 10^-2 (2^53 + 1, a tie) -> 2^53.
bool exact_double(std::uint64_t digits, int power, double& wide) noexcept;

}  // namespace felt
