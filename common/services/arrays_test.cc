/*
 * Tests create_array's bounds and duplicate checks and the data-area accounting. failure_of runs a
 * lambda and gives the number of the failure it raised, or 0 when it raised none; each array lives
 * only inside its lambda, so its destructor runs before the next case.
 */
#include "common/services/arrays.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/failures/failures.h"
#include "tests/test_util.h"

namespace felt {
namespace {

using testing::failure_of;

// Upper bound 0 still makes one element, empty for text and 0 for numbers.
TEST(Arrays, UpperBoundZeroHoldsOneEmptyElement) {
  TextArray names;
  NumberArray scores;
  create_array(names, 0);
  create_array(scores, 0);
  ASSERT_EQ(names.size(), 1u);
  ASSERT_EQ(scores.size(), 1u);
  EXPECT_TRUE(names[0].empty());
  EXPECT_EQ(scores[0], 0.0f);
}

TEST(Arrays, BoundsAndRoom) {
  EXPECT_EQ(failure_of([] {
              TextArray a;
              create_array(a, -1);
            }),
            kSubscriptOutOfRange);
  EXPECT_EQ(failure_of([] {
              TextArray a;
              create_array(a, 16384);
            }),
            kSubscriptOutOfRange);
  EXPECT_EQ(failure_of([] {
              NumberArray a;
              create_array(a, 16384);
            }),
            kSubscriptOutOfRange);
  EXPECT_EQ(failure_of([] {
              TextArray a;
              create_array(a, 16383);
            }),
            kOutOfMemory);
  // Number arrays don't draw on the data area, so the largest bound succeeds here where the text
  // array above fails.
  EXPECT_EQ(failure_of([] {
              NumberArray a;
              create_array(a, 16383);
            }),
            0);
  EXPECT_EQ(failure_of([] {
              TextArray a;
              create_array(a, 1);
              create_array(a, 1);
            }),
            kDuplicateDefinition);
}

// Three text arrays of the bulletin maker fit for 5,119 players, not 5,120.
TEST(Arrays, DataAreaTakesThreeTextArraysOf5120ElementsButNotOf5121) {
  // 5120 elements each: 3 × 20480 + 4096 is exactly 65536, which fits.
  EXPECT_EQ(failure_of([] {
              TextArray a, b, c;
              for (TextArray* array : {&a, &b, &c}) create_array(*array, 5119);
            }),
            0);
  EXPECT_EQ(failure_of([] {
              TextArray a, b, c;
              for (TextArray* array : {&a, &b, &c}) create_array(*array, 5120);
            }),
            kOutOfMemory);
  // Every array above, including those built before a failure, gave its bytes back when it was
  // destroyed, leaving only the reserve.
  EXPECT_EQ(data_area_used(), kDataAreaReserve);  // all given back
}

}  // namespace
}  // namespace felt
