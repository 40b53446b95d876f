#include "common/console/console.h"

#include <gtest/gtest.h>

#include "tests/test_util.h"

namespace felt {
namespace {

using testing::CapturedStdout;
using testing::FaultySystem;
using testing::ScopedSystem;

TEST(Console, RedirectedOutputPassesBytesAndCountsThemSinceTheLineEnd) {
  FaultySystem system;
  system.pretend_terminals(false, false);
  ScopedSystem scoped(system);
  CapturedStdout captured;
  console_start();
  console_write_text("BBS Name? ");
  console_write_byte(0xBA);
  EXPECT_EQ(console_column(), 11);
  console_write_text(std::string(100, 'x'));
  EXPECT_EQ(console_column(), 111);  // no line is broken
  console_line_end();
  EXPECT_EQ(console_column(), 0);
  EXPECT_EQ(captured.take(), "BBS Name? \xba" + std::string(100, 'x') + "\r\n");
}

TEST(Console, TerminalWrapsAfterTheLastColumnAndShowsCodePage437AsUtf8) {
  FaultySystem system;
  system.pretend_terminals(false, true);
  ScopedSystem scoped(system);
  setenv("LC_ALL", "C.UTF-8", 1);
  CapturedStdout captured;
  console_start();
  int width = console_width();
  EXPECT_EQ(width, 80);  // a terminal whose size cannot be read
  console_write_text(std::string(80, 'x'));
  EXPECT_EQ(console_column(), 79);  // the cursor waits on the last column
  console_write_text("\x82\xc9");   // é and the double-line corner
  EXPECT_EQ(console_column(), 2);
  console_write_byte(7);  // the bell takes no column
  EXPECT_EQ(console_column(), 2);
  EXPECT_EQ(captured.take(), std::string(80, 'x') + "\xc3\xa9\xe2\x95\x94\x07");
  unsetenv("LC_ALL");
}

}  // namespace
}  // namespace felt
