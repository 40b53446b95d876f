/*
 * Scales a long double by 10^k through tables holding one power for each base-8 digit of |k|, and
 * hands out two of the table's constants.
 */
#include "common/power_of_ten.h"

#include <cassert>

namespace felt {
namespace {

#include "common/power_of_ten_table.inc"

}  // namespace

long double times_power_of_ten(long double x, int k) noexcept {
  assert(k >= -kMaxPowerOfTen && k <= kMaxPowerOfTen);
  const bool down = k < 0;
  const unsigned magnitude = static_cast<unsigned>(down ? -k : k);
  // k = -75 gives magnitude 75: units 3, eights 1, sixty_fours 1, so x is multiplied by 10^-3,
  // then 10^-8, then 10^-64; a zero digit skips its step, hence the index digit - 1.
  const unsigned units = magnitude % 8;
  const unsigned eights = magnitude / 8 % 8;
  const unsigned sixty_fours = magnitude / 64;
  // The order of the products is part of the result: each one rounds.
  if (units != 0) x *= (down ? kTenDownUnits : kTenUpUnits)[units - 1];
  if (eights != 0) x *= (down ? kTenDownEights : kTenUpEights)[eights - 1];
  if (sixty_fours != 0) x *= (down ? kTenDownSixtyFours : kTenUpSixtyFours)[sixty_fours - 1];
  return x;
}

long double nearest_tenth() noexcept { return kTenth; }

long double digit_threshold() noexcept { return kDigitThreshold; }

}  // namespace felt
