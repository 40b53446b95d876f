// feltconf at a real terminal: a pseudo-terminal whose screen is read
// through a terminal emulator.
#include <gtest/gtest.h>

#include <csignal>

#include "tests/pty_terminal.h"
#include "tests/test_util.h"

namespace felt::testing {
namespace {

constexpr const char* kPrompt1 = "Name of CFG. File? ";
constexpr const char* kPrompt2 = "Enter DROPFILE path and filename? ";
constexpr const char* kLeft = "\x1b[D";
constexpr const char* kRight = "\x1b[C";
constexpr const char* kHome = "\x1b[H";
constexpr const char* kEnd = "\x1b[F";
constexpr const char* kIns = "\x1b[2~";
constexpr const char* kDel = "\x1b[3~";
constexpr const char* kCtrlLeft = "\x1b[1;5D";
constexpr const char* kCtrlEnd = "\x1b[1;5F";

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

class FeltconfPty : public ::testing::Test {
 protected:
  void start(const PtyOptions& options = {}) {
    pty_ = std::make_unique<PtyProgram>(dir_.path(), FELTCONF_PATH, std::vector<std::string>{},
                                        options);
  }
  // Waits for the prompt on the cursor's row (on row `row` unless -1),
  // with the cursor just behind it.
  void expect_prompt(const std::string& prompt, int row = -1) {
    bool shown = pty_->wait_until([&] {
      return pty_->row(pty_->cursor_row()) == trimmed(prompt) &&
             pty_->cursor_column() == static_cast<int>(prompt.size()) &&
             (row < 0 || pty_->cursor_row() == row);
    });
    ASSERT_TRUE(shown) << "waiting for \"" << prompt << "\"\n" << pty_->screen();
  }
  void answer(const std::string& keys) {
    pty_->type(keys);
    pty_->type("\r");
  }
  void expect_modes_restored() {
    EXPECT_TRUE(same_modes(pty_->modes(), pty_->initial_modes()))
        << "the terminal was left in other modes";
  }

  TempDir dir_;
  std::unique_ptr<PtyProgram> pty_;
};

TEST_F(FeltconfPty, PromptWithQuestionMarkAndTheAnswerBesideIt) {
  start();
  expect_prompt(kPrompt1);
  pty_->type("my.cfg");
  ASSERT_TRUE(pty_->wait_for_text("my.cfg")) << pty_->screen();
  EXPECT_EQ(pty_->row(0), "Name of CFG. File? my.cfg");
  EXPECT_EQ(pty_->cursor_row(), 0);
  EXPECT_EQ(pty_->cursor_column(), 25);
  pty_->type("\r");
  expect_prompt(kPrompt2);
  EXPECT_EQ(pty_->cursor_row(), 1);
}

TEST_F(FeltconfPty, WholeDialogueWithEditing) {
  start();
  expect_prompt(kPrompt1);
  answer("");  // felt.cfg
  expect_prompt(kPrompt2);
  // Overwrite mode, then insert mode from four characters back.
  answer(std::string("DORINFO.DEF") + kLeft + kLeft + kLeft + kLeft + kIns + "1");
  expect_prompt("BBS Name? ");
  // Backspace, and Right at the end putting a blank.
  answer(std::string("Velvet BBX") + "\x7f" + "S" + kRight + "!" + "\x08");
  expect_prompt("Sysop First Name? ");
  // A lone Esc erases the line; Esc and a letter at once would be Alt+letter.
  pty_->type("junk\x1b");
  pty_->settle();
  answer("Ann");
  expect_prompt("Sysop Last Name? ");
  // Ctrl+Left to the word, Home, Del, insert mode, Ctrl+End.
  answer(std::string("Mary Smyth") + kCtrlLeft + kRight + kRight + "i" + kHome + kDel + kIns + "G" +
         kEnd + "ee" + kLeft + kLeft + kCtrlEnd);
  expect_prompt("Path & Filename for Ansi Bulletin? ");
  answer("");
  expect_prompt("Path & Filename for Asci Bulletin? ");
  answer("  top10.asc  ");
  expect_prompt("Challenges/Day (2 or 3 rec.)? ");
  answer("3");
  EXPECT_EQ(pty_->wait_exit(), 0) << pty_->screen();
  EXPECT_EQ(read_file(dir_.file("FELT.CFG")),
            "DORINFO1.DEF\r\nVelvet BBS\r\nAnn\r\nGary Smith\r\nbull.ans\r\ntop10.asc\r\n3\r\n");
  EXPECT_EQ(pty_->row(0), "Name of CFG. File?");
  EXPECT_EQ(pty_->row(1), "Enter DROPFILE path and filename? DORINFO1.DEF");
  EXPECT_EQ(pty_->row(2), "BBS Name? Velvet BBS");
  EXPECT_EQ(pty_->row(3), "Sysop First Name? Ann");
  EXPECT_EQ(pty_->row(4), "Sysop Last Name? Gary Smith");
  EXPECT_EQ(pty_->row(6), "Path & Filename for Asci Bulletin?   top10.asc");
  EXPECT_EQ(pty_->row(7), "Challenges/Day (2 or 3 rec.)? 3");
  EXPECT_EQ(pty_->row(8), "");
  expect_modes_restored();
}

TEST_F(FeltconfPty, RedoFromStartLayout) {
  start();
  expect_prompt(kPrompt1);
  answer("a,b");
  expect_prompt(kPrompt1, 3);
  EXPECT_EQ(pty_->row(0), "Name of CFG. File? a,b");
  EXPECT_EQ(pty_->row(1), "");
  EXPECT_EQ(pty_->row(2), "Redo from start");
  EXPECT_EQ(pty_->row(3), "Name of CFG. File?");
  EXPECT_EQ(pty_->cursor_row(), 3);
  answer("\"a,b\" x");  // something after the closing quote
  expect_prompt(kPrompt1, 6);
  EXPECT_EQ(pty_->row(6), "Name of CFG. File?");
  answer("x.cfg");
  expect_prompt(kPrompt2);
}

TEST_F(FeltconfPty, CtrlCAfterAbcBreaksOffWithoutWritingAFile) {
  write_file(dir_.file("FELT.CFG"), "old\r\n");
  start();
  expect_prompt(kPrompt1);
  answer("");
  expect_prompt(kPrompt2);
  // The cursor stands inside the line; the break puts it behind the text.
  pty_->type(std::string("abc") + kHome + "\x03");
  ASSERT_TRUE(pty_->wait_for_text("Hit any key to return to system")) << pty_->screen();
  EXPECT_EQ(pty_->row(1), "Enter DROPFILE path and filename? abc*Break*");
  EXPECT_EQ(pty_->row(2), "Hit any key to return to system");
  pty_->settle();
  EXPECT_EQ(pty_->wait_exit(300), -1) << "the program must wait for a key";
  pty_->type("x");
  EXPECT_EQ(pty_->wait_exit(), 130);
  EXPECT_EQ(pty_->row(3), "");
  EXPECT_EQ(pty_->cursor_row(), 3);
  EXPECT_EQ(pty_->cursor_column(), 0);
  EXPECT_EQ(read_file(dir_.file("FELT.CFG")), "old\r\n");
  EXPECT_EQ(directory_names(dir_.path()), std::vector<std::string>{"FELT.CFG"});
  expect_modes_restored();
}

TEST_F(FeltconfPty, BreakSignalsWhileWaitingEndLikeCtrlC) {
  for (int signal_number : {SIGINT, SIGQUIT, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    start();
    expect_prompt(kPrompt1);
    pty_->type(std::string("ab") + kLeft);
    ASSERT_TRUE(pty_->wait_until([&] { return pty_->cursor_column() == 20; })) << pty_->screen();
    pty_->signal(signal_number);
    ASSERT_TRUE(pty_->wait_for_text("*Break*")) << pty_->screen();
    EXPECT_EQ(pty_->row(0), "Name of CFG. File? ab*Break*");
    // The terminal is still there after this hang-up, so the pause waits;
    // a key typed before the pause line is complete would be discarded.
    ASSERT_TRUE(pty_->wait_for_text("Hit any key")) << pty_->screen();
    pty_->settle();
    pty_->type(" ");
    EXPECT_EQ(pty_->wait_exit(), 130);
    EXPECT_TRUE(directory_names(dir_.path()).empty());
    expect_modes_restored();
  }
}

TEST_F(FeltconfPty, LongLineWrapsAndIsEditedBack) {
  start({.rows = 10, .columns = 30});
  expect_prompt(kPrompt1);  // 19 columns; 11 left on the row
  pty_->type("abcdefghijklmnopqrstuvwxyz");
  ASSERT_TRUE(pty_->wait_until([&] { return pty_->row(1) == "lmnopqrstuvwxyz"; }))
      << pty_->screen();
  EXPECT_EQ(pty_->row(0), "Name of CFG. File? abcdefghijk");
  EXPECT_EQ(pty_->cursor_row(), 1);
  EXPECT_EQ(pty_->cursor_column(), 15);
  // Inserting near the start pushes the characters over the edge.
  pty_->type(std::string(kHome) + kIns + "12");
  ASSERT_TRUE(pty_->wait_until([&] { return pty_->row(1) == "jklmnopqrstuvwxyz"; }))
      << pty_->screen();
  EXPECT_EQ(pty_->row(0), "Name of CFG. File? 12abcdefghi");
  EXPECT_EQ(pty_->cursor_row(), 0);
  EXPECT_EQ(pty_->cursor_column(), 21);
  // Deleting brings them back, and the second row empties.
  pty_->type(std::string(kCtrlEnd) + "\x7f\x7f");
  ASSERT_TRUE(pty_->wait_until([&] { return pty_->row(0) == "Name of CFG. File?"; }))
      << pty_->screen();
  EXPECT_EQ(pty_->row(1), "");
  EXPECT_EQ(pty_->cursor_column(), 19);
  // Exactly to the right edge: the cursor moves to the next row, and Enter
  // leaves no empty row.
  pty_->type("x23456789.c");
  ASSERT_TRUE(pty_->wait_until([&] { return pty_->cursor_row() == 1; })) << pty_->screen();
  EXPECT_EQ(pty_->row(0), "Name of CFG. File? x23456789.c");
  EXPECT_EQ(pty_->cursor_column(), 0);
  pty_->type("\r");
  ASSERT_TRUE(pty_->wait_for_text("Enter DROPFILE")) << pty_->screen();
  EXPECT_EQ(pty_->row(1), "Enter DROPFILE path and filena") << pty_->screen();
}

TEST_F(FeltconfPty, TheLineHoldsAt255Characters) {
  start({.rows = 24, .columns = 80});
  expect_prompt(kPrompt1);
  pty_->type(std::string(255, 'a'));
  ASSERT_TRUE(pty_->wait_until([&] { return pty_->cursor_row() == 3; })) << pty_->screen();
  pty_->type("b");
  pty_->settle();
  EXPECT_EQ(pty_->output().back(), '\a');
  EXPECT_EQ(pty_->row(3), std::string(255 + 19 - 240, 'a'));
  EXPECT_EQ(pty_->cursor_column(), 255 + 19 - 240);
}

TEST_F(FeltconfPty, Utf8CharactersAreStoredAsCodePage437Bytes) {
  start();
  expect_prompt(kPrompt1);
  answer("");
  expect_prompt(kPrompt2);
  answer("caf\xc3\xa9 \xe2\x82\xac\xe2\x96\x91");  // é, then € (not in the code page), ░
  for (int i = 0; i < 6; ++i) answer("");
  EXPECT_EQ(pty_->wait_exit(), 0) << pty_->screen();
  EXPECT_EQ(pty_->row(1), "Enter DROPFILE path and filename? caf\xc3\xa9 \xe2\x96\x91");
  std::string file = read_file(dir_.file("FELT.CFG"));
  EXPECT_EQ(file.substr(0, file.find('\r')), "caf\x82 \xb0");
  EXPECT_NE(pty_->output().find('\a'), std::string::npos) << "the euro sign sounds the bell";
  expect_modes_restored();
}

TEST_F(FeltconfPty, KeyLineOnTheBottomRowLeavesTheTypedLineAlone) {
  start({.rows = 6, .columns = 80});
  expect_prompt(kPrompt1);
  // Two refusals bring the prompt to the bottom row.
  answer("a,");
  answer("b,");
  expect_prompt(kPrompt1, 5);
  pty_->type("abc\x14");  // Ctrl+T
  ASSERT_TRUE(pty_->wait_until([&] { return pty_->row(5).starts_with("1"); })) << pty_->screen();
  EXPECT_EQ(pty_->row(4), "Name of CFG. File? abc");
  EXPECT_EQ(pty_->cursor_row(), 4);
  EXPECT_EQ(pty_->cursor_column(), 22);
  // Output scrolls above the key line, which stays.
  pty_->type("\r");
  expect_prompt(kPrompt2);
  pty_->type("\r");
  expect_prompt("BBS Name? ");
  EXPECT_EQ(pty_->cursor_row(), 4);
  EXPECT_TRUE(pty_->row(5).starts_with("1")) << pty_->screen();
  EXPECT_NE(pty_->row(5).find("10"), std::string::npos) << pty_->screen();
  // Ctrl+T again takes it away; the typed line keeps its place.
  pty_->type("x\x14");
  ASSERT_TRUE(pty_->wait_until([&] { return pty_->row(5).empty(); })) << pty_->screen();
  EXPECT_EQ(pty_->row(4), "BBS Name? x");
  EXPECT_EQ(pty_->cursor_column(), 11);
}

TEST_F(FeltconfPty, KeyLineIsTakenAwayAtTheEnd) {
  start({.rows = 8, .columns = 80});
  expect_prompt(kPrompt1);
  pty_->type("\x14");
  ASSERT_TRUE(pty_->wait_until([&] { return pty_->row(7).starts_with("1"); })) << pty_->screen();
  pty_->type("\x03");
  ASSERT_TRUE(pty_->wait_for_text("Hit any key")) << pty_->screen();
  pty_->settle();
  pty_->type("x");
  EXPECT_EQ(pty_->wait_exit(), 130);
  EXPECT_EQ(pty_->row(7), "") << pty_->screen();
  // The scroll region is reset after the key line was last drawn.
  const std::string& out = pty_->output();
  EXPECT_GT(out.rfind("\x1b[r"), out.rfind("\x1b[1;7r"));
  expect_modes_restored();
}

TEST_F(FeltconfPty, NarrowerWindowRedrawsTheLine) {
  start({.rows = 10, .columns = 40});
  expect_prompt(kPrompt1);
  pty_->type("abcdefghij");
  ASSERT_TRUE(pty_->wait_for_text("abcdefghij")) << pty_->screen();
  pty_->resize(10, 25);
  pty_->type("k");
  // The row now ends after six characters of the line.
  ASSERT_TRUE(pty_->wait_until([&] { return pty_->row(1) == "ghijk"; })) << pty_->screen();
  EXPECT_EQ(pty_->row(0), "Name of CFG. File? abcdef");
  EXPECT_EQ(pty_->cursor_row(), 1);
  EXPECT_EQ(pty_->cursor_column(), 5);
}

TEST_F(FeltconfPty, FailureAfterTheDialogueRestoresTheTerminal) {
  start();
  expect_prompt(kPrompt1);
  answer("nodir\\x.cfg");
  for (int i = 0; i < 7; ++i) answer("");
  ASSERT_TRUE(pty_->wait_for_text("Path not found in module FELTCONF")) << pty_->screen();
  ASSERT_TRUE(pty_->wait_for_text("Hit any key")) << pty_->screen();
  pty_->settle();
  pty_->type("x");
  EXPECT_EQ(pty_->wait_exit(), 1);
  expect_modes_restored();
}

TEST_F(FeltconfPty, TerminalWithoutUtf8SendsTheBytesThemselves) {
  start({.utf8 = false});
  expect_prompt(kPrompt1);
  answer("");
  expect_prompt(kPrompt2);
  answer("caf\x82");
  for (int i = 0; i < 6; ++i) answer("");
  EXPECT_EQ(pty_->wait_exit(), 0) << pty_->screen();
  std::string file = read_file(dir_.file("FELT.CFG"));
  EXPECT_EQ(file.substr(0, file.find('\r')), "caf\x82");
  EXPECT_NE(pty_->output().find("caf\x82"), std::string::npos);
  expect_modes_restored();
}

TEST_F(FeltconfPty, TerminationSignalRestoresTheTerminal) {
  start();
  expect_prompt(kPrompt1);
  pty_->type("\x14");  // the key line sets a scroll region, which must go too
  ASSERT_TRUE(pty_->wait_until([&] { return pty_->row(23).starts_with("1"); })) << pty_->screen();
  pty_->signal(SIGTERM);
  EXPECT_EQ(pty_->wait_exit(), 128 + SIGTERM);
  EXPECT_EQ(pty_->row(23), "") << pty_->screen();
  EXPECT_TRUE(directory_names(dir_.path()).empty());
  expect_modes_restored();
}

}  // namespace
}  // namespace felt::testing
