/*
 * FixedClock overrides only the local date, and ScopedSystem installs it for a single test. Each
 * case sets its date before calling date_text, covering padding of month and day and the leap day
 * of 2000.
 */
#include "common/services/date_text.h"

#include <gtest/gtest.h>

#include "tests/test_util.h"

namespace felt {
namespace {

class FixedClock : public os::System {
 public:
  os::LocalDate date{};
  os::LocalDate local_date() override { return date; }
};

TEST(DateText, MonthDayYearWithLeadingZeros) {
  FixedClock clock;
  testing::ScopedSystem scoped(clock);
  struct Case {
    os::LocalDate date;
    const char* text;
  } cases[] = {{{1999, 1, 5}, "01-05-1999"},  {{1999, 12, 31}, "12-31-1999"},
               {{2000, 1, 1}, "01-01-2000"},  {{2000, 2, 29}, "02-29-2000"},
               {{1995, 2, 14}, "02-14-1995"}, {{2099, 12, 31}, "12-31-2099"}};
  for (const Case& c : cases) {
    clock.date = c.date;
    EXPECT_EQ(std::string_view(date_text()), c.text);
  }
}

TEST(DateText, ReadsTheClockAtEveryCall) {
  FixedClock clock;
  testing::ScopedSystem scoped(clock);
  clock.date = {1999, 12, 31};
  Text before = date_text();
  clock.date = {2000, 1, 1};
  // Changing the clock between calls changes the text, so no earlier reading is kept.
  EXPECT_NE(before, date_text());
}

}  // namespace
}  // namespace felt
