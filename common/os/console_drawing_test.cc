#include "common/os/console_drawing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/memory_console.h"

namespace felt::os {
namespace {

using testing::MemoryConsole;

struct Case {
  const char* what;
  std::vector<std::string> draws;  // each handed over in one call
  std::vector<std::string> rows;   // the screen's first rows afterwards
  ConsoleCell cursor;
};

// A console of 4 rows by 10 columns whose cursor starts at the top left,
// given what the console module sends a terminal: it ends up showing what
// the terminal shows.
TEST(ConsoleDrawing, ShowsWhatATerminalShows) {
  const Case cases[] = {
      {"text, and a redraw from where the prompt ended",
       {"File? ", "\r\x1b[6Cab\x1b[K\r\x1b[8C", "\r\x1b[6Cabc\x1b[K\r\x1b[9C"},
       {"File? abc"},
       {0, 9}},
      {"backspace redraw erases the last character",
       {"File? abc", "\r\x1b[6Cab\x1b[K\r\x1b[8C"},
       {"File? ab"},
       {0, 8}},
      {"a row filled to its last column waits there for the next byte",
       {"File? abcd"},
       {"File? abcd", ""},
       {0, 9}},
      {"and a line end after it leaves no empty row",
       {"File? abcd", "\r\n", "next"},
       {"File? abcd", "next"},
       {1, 4}},
      {"text runs on to the next row", {"File? abcdefgh"}, {"File? abcd", "efgh"}, {1, 4}},
      {"the view steps onto the next row before erasing, and moves back up",
       {"File? abcd", "\r\n\x1b[K\x1b[A\r\x1b[9C"},
       {"File? abcd", ""},
       {0, 9}},
      {"rows that a longer line took are emptied one by one",
       {"File? abcdefghijklmnop",
        "\x1b[2A\r\x1b[6Cab\x1b[K\x1b[B\x1b[2K\x1b[B\x1b[2K\x1b[2A\r\x1b[8C"},
       {"File? ab", "", ""},
       {0, 8}},
      {"erasing to the start of the row and the whole row",
       {"abcdefgh", "\r\x1b[3C\x1b[1K", "\r\nxyz\x1b[2K"},
       {"    efgh", ""},
       {1, 3}},
      {"a line feed moves down in the same column", {"ab\ncd"}, {"ab", "  cd"}, {1, 4}},
      {"moves stop at the screen's edges",
       {"\x1b[5A\x1b[99C\x1b[9B!", "\x1b[99D?"},
       {"", "", "", "?        !"},
       {3, 1}},
      {"a column, and a row and column in the window",
       {"\x1b[4Gx\x1b[2;3Hy\x1b[Gz"},
       {"   x", "z y"},
       {1, 1}},
      {"a backspace from the last column lands left of it",
       {"abcdefghij\bX"},
       {"abcdefghXj"},
       {0, 9}},
      {"save and restore, a waiting byte included",
       {"abcdefghij\x1b"
        "7\r\n\x1b[Bq\x1b"
        "8",
        "k"},
       {"abcdefghij", "k", "q"},
       {1, 1}},
      {"the bottom row scrolls once for a full row and its line end",
       {"\x1b[4;1H0123456789", "\r\nz"},
       {"", "", "0123456789", "z"},
       {3, 1}},
  };
  for (const Case& c : cases) {
    MemoryConsole console(4, 10);
    ConsoleDrawing drawing;
    for (const std::string& bytes : c.draws) drawing.draw(console, bytes);
    for (std::size_t row = 0; row < c.rows.size(); ++row) {
      EXPECT_EQ(console.row(static_cast<int>(row)), c.rows[row])
          << c.what << ", row " << row << "\n"
          << console.screen();
    }
    EXPECT_EQ(console.cursor(), c.cursor) << c.what << "\n" << console.screen();
    // Nothing that the drawing carries out reaches the console as bytes.
    EXPECT_EQ(console.written.find("\x1b["), std::string::npos) << c.what;
  }
}

// Colours, the bell and other sequences reach the console as they are,
// where the cursor stands, for a console that takes them.
TEST(ConsoleDrawing, PassesOnWhatItDoesNotCarryOut) {
  MemoryConsole console(4, 40);
  ConsoleDrawing drawing;
  drawing.draw(console, "ab\x1b[7mcd\x1b[m\a\x1b[?25l\x1b[1;3r");
  EXPECT_EQ(console.written, "ab\x1b[7mcd\x1b[m\a\x1b[?25l\x1b[1;3r");
  // The memory console shows each byte of them.
  EXPECT_EQ(console.row(0), "ab\x1b[7mcd\x1b[m\a\x1b[?25l\x1b[1;3r");
  // An escape at the end of the bytes, and one without a command.
  MemoryConsole cut(4, 20);
  ConsoleDrawing cut_drawing;
  cut_drawing.draw(cut, "x\x1b[12");
  cut_drawing.draw(cut, "\x1b");
  EXPECT_EQ(cut.written, "x\x1b[12\x1b");
}

// Something else that wrote on the console in between (standard error, or
// a program before this one) moved the cursor: the drawing goes on from
// where the cursor stands, and a byte waiting in the last column is no
// longer waiting.
TEST(ConsoleDrawing, FollowsTheCursorThatSomethingElseMoved) {
  MemoryConsole console(4, 10);
  console.write("$ ", true);
  ConsoleDrawing drawing;
  drawing.draw(console, "abc");
  EXPECT_EQ(console.row(0), "$ abc");
  drawing.draw(console, "12345");
  console.write("\r\nerror\r\n", true);
  drawing.draw(console, "\r\nok");
  EXPECT_EQ(console.row(0), "$ abc12345");
  EXPECT_EQ(console.row(1), "error");
  EXPECT_EQ(console.row(2), "");
  EXPECT_EQ(console.row(3), "ok");
}

}  // namespace
}  // namespace felt::os
