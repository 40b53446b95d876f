#include "common/int16_conversion.h"

#include <cmath>

#include "common/failures.h"

namespace felt {

std::int16_t to_int16(double value, CallSite site) {
  note_call_site(site);
  if (std::isnan(value)) raise_failure(kOverflow);
  // Rounded by hand, so the result never depends on the rounding mode.
  double floor = std::floor(value);
  double fraction = value - floor;
  double rounded = floor;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(floor, 2.0) != 0.0)) rounded = floor + 1.0;
  if (rounded < -32768.0 || rounded > 32767.0) raise_failure(kOverflow);
  return static_cast<std::int16_t>(rounded);
}

}  // namespace felt
