// Conversion of a floating-point value to a 16-bit integer, as every count,
// bound, index and blank count of the programs is made.
#pragma once

#include <cstdint>

#include "common/failures/call_site.h"

namespace felt {

// The nearest integer, a tie going to the even one: 2.5 -> 2, 3.5 -> 4,
// -2.5 -> -2, -32768.5 -> -32768. Raises "Overflow" outside -32768 to 32767
// (32767.5 included) and for a value that is not a number.
std::int16_t to_int16(double value, CallSite site = CallSite::current());

}  // namespace felt
