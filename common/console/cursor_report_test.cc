/*
 * Checks that find_cursor_report picks a whole cursor answer out of typed keys and rejects cut-off
 * answers, zeros, oversized numbers and other introducers.
 */
#include "common/console/cursor_report.h"

#include <gtest/gtest.h>

#include <string>

namespace felt {
namespace {

TEST(CursorReport, FoundAmongTypedKeys) {
  struct Case {
    std::string bytes;
    std::size_t start;
    std::size_t length;
    int row;
    int column;
  };
  const Case cases[] = {
      {"\x1b[1;1R", 0, 6, 1, 1},
      {"\x1b[24;80R", 0, 8, 24, 80},
      {"ab\x1b[3;8Rc", 2, 6, 3, 8},
      // A cursor key typed just before the answer is left alone.
      {"\x1b[D\x1b[12;7R", 3, 7, 12, 7},
      {"\x1b[1;5C\x1b[2;3R", 6, 6, 2, 3},
  };
  for (const Case& c : cases) {
    // Dropping the leading ESC keeps the trace printable.
    SCOPED_TRACE(c.bytes.substr(1));
    std::optional<CursorReport> report = find_cursor_report(c.bytes);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->start, c.start);
    EXPECT_EQ(report->length, c.length);
    EXPECT_EQ(report->row, c.row);
    EXPECT_EQ(report->column, c.column);
  }
}

// "\x1b[0;0R" fails the rows-from-1 rule, "\x1b[123456;1R" passes 9999 while its row is read, and
// "\x1bO3;8R" lacks the ESC [ introducer.
TEST(CursorReport, NoneInKeysOrHalfAnAnswer) {
  for (std::string bytes : {"", "abc", "\x1b[D", "\x1b[1;5C", "\x1b[3;", "\x1b[3;8", "\x1b[;8R",
                            "\x1b[3R", "\x1b[0;0R", "\x1b[123456;1R", "\x1bO3;8R"}) {
    SCOPED_TRACE(bytes);
    EXPECT_FALSE(find_cursor_report(bytes).has_value());
  }
}

}  // namespace
}  // namespace felt
