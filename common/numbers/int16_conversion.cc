#include "common/numbers/int16_conversion.h"

#include <cmath>

#include "common/failures/failures.h"

namespace felt {

std::int16_t to_int16(double value, CallSite site) {
  note_call_site(site);
  // Beyond this the nearest integer lies outside the range anyway; the test
  // is false for a value that is not a number as well.
  if (!(std::fabs(value) < 65536.0)) raise_failure(kOverflow);
  // Rounded by hand, so the result never depends on the rounding mode.
  const double floor = std::floor(value);
  const double fraction = value - floor;
  long rounded = static_cast<long>(floor);
  if (fraction > 0.5 || (fraction == 0.5 && rounded % 2 != 0)) ++rounded;
  if (rounded < -32768 || rounded > 32767) raise_failure(kOverflow);
  return static_cast<std::int16_t>(rounded);
}

}  // namespace felt
