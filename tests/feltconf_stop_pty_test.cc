// feltconf stopped and continued at a shell: while it is stopped the shell
// has its terminal back as it was; once continued, the dialogue has raw mode
// again and shows the question and the line typed so far.
#include <gtest/gtest.h>
#include <termios.h>

#include <csignal>
#include <string>

#include "tests/pty_terminal.h"
#include "tests/test_util.h"

namespace felt::testing {
namespace {

bool raw(const PtyProgram& pty) { return (pty.modes().c_lflag & (ECHO | ICANON)) == 0; }

TEST(FeltconfStop, StoppedDialogueGivesTheTerminalBackAndTakesItAgain) {
  TempDir dir;
  PtyProgram pty(dir.path(), FELTCONF_PATH, {}, {.rows = 10, .columns = 80, .as_job = true});
  ASSERT_TRUE(pty.wait_until([&] { return pty.cursor_column() == 19 && raw(pty); }))
      << pty.screen();
  pty.type("ab\x14");  // and the function-key line on the bottom row
  ASSERT_TRUE(pty.wait_until([&] {
    return pty.row(0) == "Name of CFG. File? ab" && pty.row(9).starts_with("1");
  })) << pty.screen();

  pty.signal(SIGTSTP);
  ASSERT_TRUE(pty.wait_until([&] { return pty.stopped(); })) << "not stopped";
  pty.settle();
  EXPECT_TRUE(same_modes(pty.modes(), pty.initial_modes())) << "the shell's modes are not back";
  EXPECT_EQ(pty.row(9), "") << "the key line outlived the stop\n" << pty.screen();

  pty.signal(SIGCONT);
  // Nothing else was written while it was stopped, so the question comes
  // again on the next row, with the line and the key line.
  ASSERT_TRUE(pty.wait_until([&] {
    return pty.row(1) == "Name of CFG. File? ab" && pty.cursor_row() == 1 &&
           pty.cursor_column() == 21 && pty.row(9).starts_with("1");
  })) << pty.screen();
  EXPECT_TRUE(raw(pty));
  // Keys are shown once, by the program, and Enter ends the answer.
  pty.type("c");
  ASSERT_TRUE(pty.wait_until([&] { return pty.row(1) == "Name of CFG. File? abc"; }))
      << pty.screen();
  pty.type("\r");
  ASSERT_TRUE(pty.wait_until([&] {
    return pty.row(2) == "Enter DROPFILE path and filename?" && pty.cursor_row() == 2;
  })) << pty.screen();
  pty.type("\x14\r\r\r\r\r\r\r");
  EXPECT_EQ(pty.wait_exit(), 0) << pty.screen();
  EXPECT_EQ(directory_names(dir.path()), std::vector<std::string>{"ABC"});
  EXPECT_TRUE(same_modes(pty.modes(), pty.initial_modes()));
}

TEST(FeltconfStop, StopAtTheStartOfARowDrawsThereAgain) {
  // As after a shell's "fg", which leaves the cursor at the start of a row.
  TempDir dir;
  PtyProgram pty(dir.path(), FELTCONF_PATH, {}, {.rows = 10, .columns = 80, .as_job = true});
  ASSERT_TRUE(pty.wait_until([&] { return pty.cursor_column() == 19 && raw(pty); }))
      << pty.screen();
  pty.type("x");
  ASSERT_TRUE(pty.wait_until([&] { return pty.row(0) == "Name of CFG. File? x"; }));
  pty.signal(SIGTSTP);
  ASSERT_TRUE(pty.wait_until([&] { return pty.stopped(); })) << "not stopped";
  pty.settle();
  pty.show("\r\n[1]+  Stopped\r\n$ fg\r\nfeltconf\r\n");
  pty.signal(SIGCONT);
  ASSERT_TRUE(pty.wait_until([&] {
    return pty.row(4) == "Name of CFG. File? x" && pty.cursor_row() == 4 &&
           pty.cursor_column() == 20;
  })) << pty.screen();
  pty.type("\x03");
  ASSERT_TRUE(pty.wait_for_text("Hit any key")) << pty.screen();
  pty.settle();
  pty.type(" ");
  EXPECT_EQ(pty.wait_exit(), 130);
  EXPECT_EQ(pty.row(4), "Name of CFG. File? x*Break*");
}

}  // namespace
}  // namespace felt::testing
