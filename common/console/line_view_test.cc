#include "common/console/line_view.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <random>
#include <string>

#include "common/os/console_drawing.h"
#include "tests/memory_console.h"

namespace felt {
namespace {

// A terminal emulator screen fed with the view's bytes, as raw mode sends
// them (a line feed moves down only).
class Screen {
 public:
  Screen(int rows, int columns) : columns_(columns) {
    vterm_ = vterm_new(rows, columns);
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_reset(screen_, 1);
  }
  ~Screen() { vterm_free(vterm_); }
  void feed(const std::string& bytes) { vterm_input_write(vterm_, bytes.data(), bytes.size()); }
  std::string row(int r) const {
    std::string text;
    for (int c = 0; c < columns_; ++c) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
      text += cell.chars[0] == 0 ? ' ' : static_cast<char>(cell.chars[0]);
    }
    return text;
  }
  VTermPos cursor() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position;
  }

 private:
  int columns_;
  VTerm* vterm_;
  VTermScreen* screen_;
};

const Key kEditKeys[] = {
    {KeyCode::kLeft},       {KeyCode::kRight},  {KeyCode::kHome},     {KeyCode::kEnd},
    {KeyCode::kBackspace},  {KeyCode::kDelete}, {KeyCode::kInsert},   {KeyCode::kEsc},
    {KeyCode::kEraseToEnd}, {KeyCode::kTab},    {KeyCode::kWordLeft}, {KeyCode::kWordRight},
};

// After every key of a random sequence the screen shows the prompt and the
// line laid out row by row from where the prompt ended, nothing after it,
// and the cursor on the character under the editor's cursor.
TEST(LineView, RedrawsMatchTheLineForRandomEditing) {
  std::mt19937 random(20240607);
  for (int round = 0; round < 80; ++round) {
    int width = std::uniform_int_distribution<int>(20, 50)(random);
    int start = std::uniform_int_distribution<int>(0, width)(random);
    constexpr int kRows = 24;
    constexpr int kFirstRow = 2;
    Screen screen(kRows, width);
    std::string prompt(static_cast<std::size_t>(start), 'P');
    screen.feed("\r\n\r\n" + prompt);
    LineView view(start, width, true);
    LineState state;
    screen.feed(view.redraw(state));
    for (int step = 0; step < 300; ++step) {
      Key key;
      int pick = std::uniform_int_distribution<int>(0, 9)(random);
      if (pick < 6) {
        const char* typed = "abcdefgh 12";
        key = {KeyCode::kCharacter, static_cast<std::uint8_t>(typed[random() % 11])};
      } else {
        key = kEditKeys[random() % std::size(kEditKeys)];
      }
      edit_step(state, key);
      screen.feed(view.redraw(state));

      // A prompt that filled its row puts the line on the next one.
      int origin = start == width ? kFirstRow + 1 : kFirstRow;
      std::string expected_all = (start == width ? "" : prompt) + state.line;
      int used_rows = static_cast<int>(expected_all.size()) / width + 1;
      for (int r = 0; r < used_rows + 2 && origin + r < kRows; ++r) {
        std::string expected =
            r * width < static_cast<int>(expected_all.size())
                ? expected_all.substr(static_cast<std::size_t>(r) * static_cast<std::size_t>(width),
                                      static_cast<std::size_t>(width))
                : "";
        expected.resize(static_cast<std::size_t>(width), ' ');
        ASSERT_EQ(screen.row(origin + r), expected)
            << "round " << round << " step " << step << " width " << width << " start " << start
            << " row " << r << " line \"" << state.line << "\"";
      }
      int position = (start == width ? 0 : start) + static_cast<int>(state.cursor);
      VTermPos cursor = screen.cursor();
      ASSERT_TRUE(cursor.row == origin + position / width && cursor.col == position % width)
          << "round " << round << " step " << step << " width " << width << " start " << start
          << " cursor " << state.cursor << ": expected " << origin + position / width << ","
          << position % width << " actual " << cursor.row << "," << cursor.col;
    }
  }
}

// A Windows console is moved through its calls (common/os/console_drawing.h):
// shown that way, every redraw of random editing, the line's end and a line
// end after it leave the screen and the cursor exactly as on a terminal,
// down to the bottom row and past it.
TEST(LineView, ConsoleDrawingShowsWhatTheTerminalShows) {
  std::mt19937 random(20261213);
  for (int round = 0; round < 60; ++round) {
    int width = std::uniform_int_distribution<int>(20, 50)(random);
    int start = std::uniform_int_distribution<int>(0, width)(random);
    constexpr int kRows = 5;
    Screen screen(kRows, width);
    testing::MemoryConsole console(kRows, width);
    os::ConsoleDrawing drawing;
    auto show = [&](const std::string& bytes) {
      screen.feed(bytes);
      drawing.draw(console, bytes);
    };
    auto expect_same = [&](int step) {
      for (int r = 0; r < kRows; ++r) {
        std::string row = screen.row(r);
        row.erase(row.find_last_not_of(' ') + 1);
        ASSERT_EQ(console.row(r), row) << "round " << round << " step " << step << " width "
                                       << width << " start " << start << " row " << r << "\n"
                                       << console.screen();
      }
      VTermPos cursor = screen.cursor();
      ASSERT_EQ(console.cursor(), (os::ConsoleCell{cursor.row, cursor.col}))
          << "round " << round << " step " << step;
    };
    show("\r\n\r\n\r\n" + std::string(static_cast<std::size_t>(start), 'P'));
    LineView view(start, width, false);
    LineState state;
    show(view.redraw(state));
    for (int step = 0; step < 120; ++step) {
      Key key;
      if (std::uniform_int_distribution<int>(0, 9)(random) < 6) {
        const char* typed = "abcdefgh 12";
        key = {KeyCode::kCharacter, static_cast<std::uint8_t>(typed[random() % 11])};
      } else {
        key = kEditKeys[random() % std::size(kEditKeys)];
      }
      edit_step(state, key);
      show(view.redraw(state));
      expect_same(step);
    }
    show(view.move_to_end(state));
    expect_same(-1);
    show("\r\nnext");
    expect_same(-2);
  }
}

TEST(LineView, MoveToEndWaitsPastTheLastColumnOfAFullRow) {
  Screen screen(10, 20);
  screen.feed(std::string(15, 'P'));
  LineView view(15, 20, false);
  LineState state;
  state.line = "abcde";  // fills the row exactly
  state.cursor = 0;
  screen.feed(view.redraw(state));
  screen.feed(view.move_to_end(state));
  EXPECT_EQ(view.column(), 20);
  EXPECT_EQ(screen.row(0), std::string(15, 'P') + "abcde");
  // The next byte goes to the next row, with no empty row between.
  screen.feed("*");
  EXPECT_EQ(screen.row(1).substr(0, 1), "*");
  EXPECT_EQ(screen.row(0), std::string(15, 'P') + "abcde");
}

TEST(LineView, BytesShownAsCodePage437OneColumnEach) {
  std::string shown;
  for (int byte : {97, 130, 1, 127, 219}) {
    append_shown_byte(static_cast<unsigned char>(byte), true, shown);
  }
  EXPECT_EQ(shown, "a\xc3\xa9??\xe2\x96\x88");
  shown.clear();
  append_shown_byte(130, false, shown);
  EXPECT_EQ(shown, "\x82");
}

TEST(LineView, KeyLineKeepsTheTypedLineWhereItIs) {
  // The typed line takes the two bottom rows; the key line must not cover it.
  constexpr int kRows = 8;
  Screen screen(kRows, 20);
  screen.feed("\x1b[7;1H" + std::string(10, 'P'));
  LineView view(10, 20, false);
  LineState state;
  state.line = "abcdefghijklmno";
  state.cursor = 3;
  screen.feed(view.redraw(state));
  ASSERT_EQ(screen.cursor().row, 6);
  screen.feed(show_key_line(kRows, 20, view.rows_below_cursor()));
  EXPECT_EQ(screen.row(5), std::string(10, 'P') + "abcdefghij");
  EXPECT_EQ(screen.row(6), "klmno" + std::string(15, ' '));
  EXPECT_EQ(screen.row(7).substr(0, 1), "1");
  EXPECT_EQ(screen.row(7).substr(8, 1), "2");
  EXPECT_EQ(screen.cursor().row, 5);
  EXPECT_EQ(screen.cursor().col, 13);
  // Line ends scroll above the key line only.
  screen.feed("\r\n\r\nx");
  EXPECT_EQ(screen.row(7).substr(0, 1), "1");
  EXPECT_EQ(screen.row(6).substr(0, 1), "x");
  screen.feed(hide_key_line(kRows));
  EXPECT_EQ(screen.row(7), std::string(20, ' '));
  EXPECT_EQ(screen.cursor().row, 6);
  EXPECT_EQ(screen.cursor().col, 1);
  screen.feed("\r\n");  // the whole screen scrolls again
  EXPECT_EQ(screen.cursor().row, 7);
}

}  // namespace
}  // namespace felt
