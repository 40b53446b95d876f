// Where feltconf draws on a terminal: from the column at which the shell
// left the cursor, and down to the bottom row of the screen.
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "tests/pty_terminal.h"
#include "tests/test_util.h"

namespace felt::testing {
namespace {

const std::string kPrompt1 = "Name of CFG. File? ";
const std::string kPrompt2 = "Enter DROPFILE path and filename? ";

TEST(FeltconfScreen, PromptStartsWhereTheCursorStands) {
  TempDir dir;
  PtyProgram pty(dir.path(), FELTCONF_PATH, {},
                 {.rows = 10, .columns = 40, .shown_before = "$ felt "});
  // The prompt follows the 7 columns already on the row; 14 are left for
  // the line before it runs on to the next row.
  ASSERT_TRUE(pty.wait_until([&] { return pty.row(0) == "$ felt " + kPrompt1.substr(0, 18); }))
      << pty.screen();
  EXPECT_EQ(pty.cursor_column(), 26);
  pty.type("abcdefghijklmnopq");
  ASSERT_TRUE(pty.wait_until([&] { return pty.row(1) == "opq"; })) << pty.screen();
  EXPECT_EQ(pty.row(0), "$ felt Name of CFG. File? abcdefghijklmn");
  EXPECT_EQ(pty.cursor_row(), 1);
  EXPECT_EQ(pty.cursor_column(), 3);
  // Editing back across the row's end keeps the prompt and the shell's text.
  pty.type("\x1b[H\x1b[2~XY");
  ASSERT_TRUE(pty.wait_until([&] { return pty.row(1) == "mnopq"; })) << pty.screen();
  EXPECT_EQ(pty.row(0), "$ felt Name of CFG. File? XYabcdefghijkl");
  EXPECT_EQ(pty.cursor_row(), 0);
  EXPECT_EQ(pty.cursor_column(), 28);
  pty.type("\r");
  ASSERT_TRUE(pty.wait_for_text("Enter DROPFILE")) << pty.screen();
  EXPECT_EQ(pty.row(2), kPrompt2.substr(0, kPrompt2.size() - 1));
  EXPECT_EQ(pty.cursor_column(), static_cast<int>(kPrompt2.size()));
}

TEST(FeltconfScreen, KeysTypedWhileTheTerminalIsAskedAreKept) {
  TempDir dir;
  PtyProgram pty(dir.path(), FELTCONF_PATH, {}, {.shown_before = "1234567"});
  // Typed once the program reads keys, and before the terminal, which
  // answers only when its screen takes the program's output, has answered.
  auto raw = [&] { return (pty.modes().c_lflag & ECHO) == 0; };
  for (int i = 0; i < 500 && !raw(); ++i) ::usleep(10000);
  ASSERT_TRUE(raw());
  pty.type("door.cfg");
  ASSERT_TRUE(pty.wait_until([&] { return pty.row(0) == "1234567" + kPrompt1 + "door.cfg"; }))
      << pty.screen();
  EXPECT_EQ(pty.cursor_column(), 7 + 19 + 8);
}

TEST(FeltconfScreen, AnswerTooLateIsNoKey) {
  TempDir dir;
  PtyProgram pty(dir.path(), FELTCONF_PATH, {});
  // The terminal takes the request only after the program gave up waiting:
  // the program draws from the start of the row, and the answer that comes
  // later is neither typed nor refused with a bell.
  auto raw = [&] { return (pty.modes().c_lflag & ECHO) == 0; };
  for (int i = 0; i < 500 && !raw(); ++i) ::usleep(10000);
  ASSERT_TRUE(raw());
  ::usleep(300000);
  ASSERT_TRUE(pty.wait_for_text("Name of CFG. File?")) << pty.screen();
  pty.settle();
  pty.type("x.cfg\r\r\r\r\r\r\r\r");
  EXPECT_EQ(pty.wait_exit(), 0) << pty.screen();
  EXPECT_EQ(directory_names(dir.path()), std::vector<std::string>{"X.CFG"});
  EXPECT_EQ(pty.output().find('\a'), std::string::npos);
}

TEST(FeltconfScreen, DialogueRunsDownToTheBottomRow) {
  TempDir dir;
  PtyProgram pty(dir.path(), FELTCONF_PATH, {}, {.rows = 5, .columns = 60});
  const std::string answers[] = {"", "DOOR.SYS", "Velvet BBS", "Ann", "Smith", "", "", "3"};
  const std::string prompts[] = {kPrompt1,
                                 kPrompt2,
                                 "BBS Name? ",
                                 "Sysop First Name? ",
                                 "Sysop Last Name? ",
                                 "Path & Filename for Ansi Bulletin? ",
                                 "Path & Filename for Asci Bulletin? ",
                                 "Challenges/Day (2 or 3 rec.)? "};
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(prompts[i]);
    int row = i < 4 ? i : 4;  // from the fifth question on, the bottom row
    ASSERT_TRUE(pty.wait_until([&] {
      return pty.cursor_row() == row && pty.row(row) == prompts[i].substr(0, prompts[i].size() - 1);
    })) << pty.screen();
    pty.type(answers[i]);
    ASSERT_TRUE(pty.wait_until([&] {
      return pty.row(row) == prompts[i] + answers[i] || answers[i].empty();
    })) << pty.screen();
    pty.type("\r");
  }
  EXPECT_EQ(pty.wait_exit(), 0) << pty.screen();
  // The last rows of the dialogue, then the bottom row that the last line
  // end scrolled in.
  EXPECT_EQ(pty.row(0), "Sysop Last Name? Smith");
  EXPECT_EQ(pty.row(1), "Path & Filename for Ansi Bulletin?");
  EXPECT_EQ(pty.row(2), "Path & Filename for Asci Bulletin?");
  EXPECT_EQ(pty.row(3), "Challenges/Day (2 or 3 rec.)? 3");
  EXPECT_EQ(pty.row(4), "");
  EXPECT_EQ(pty.cursor_row(), 4);
  EXPECT_EQ(read_file(dir.file("FELT.CFG")),
            "DOOR.SYS\r\nVelvet BBS\r\nAnn\r\nSmith\r\nbull.ans\r\nbull.asc\r\n3\r\n");
}

}  // namespace
}  // namespace felt::testing
