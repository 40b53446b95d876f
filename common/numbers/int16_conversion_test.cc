/*
 * Checks to_int16 against a table of rounding cases, where ties between two integers go to the
 * even one, and checks that each out-of-range value, infinity and NaN throws a Failure numbered
 * kOverflow.
 */
#include "common/numbers/int16_conversion.h"

#include <gtest/gtest.h>

#include <limits>

#include "common/failures/failures.h"

namespace felt {
namespace {

TEST(ToInt16, NearestWithTiesToEven) {
  struct Case {
    double value;
    int expected;
  } cases[] = {{0.5, 0},          {1.5, 2},           {2.5, 2},           {3.5, 4},
               {-1.5, -2},        {-2.5, -2},         {-0.4, 0},          {0.0, 0},
               {32767.49, 32767}, {-32768.5, -32768}, {-32768.0, -32768}, {9.4999, 9},
               {10.0, 10},        {15.5, 16},         {-0.5, 0},          {-32767.5, -32768}};
  for (const Case& c : cases) {
    EXPECT_EQ(to_int16(c.value), c.expected) << c.value;
  }
}

TEST(ToInt16, OverflowOutsideTheRangeAndForNaN) {
  for (double value :
       {32767.5, 40000.0, -32768.51, -40000.0, 1e30, std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN()}) {
    try {
      to_int16(value);
      // Reached only when the call returned normally, which no value in this list may do.
      ADD_FAILURE() << value << " gave no failure";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.number, kOverflow) << value;
    }
  }
}

}  // namespace
}  // namespace felt
