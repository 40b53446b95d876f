// How the Windows layer shows the console module's bytes on a console: the
// escape sequences that move the cursor and erase (the ones a terminal
// carries out) become the console's own calls, so that the screen buffer
// holds what a terminal would show. Wine's console takes the virtual
// terminal mode but keeps ESC [ 2 D in its buffer as four characters, and
// consoles older than Windows 10 have no such mode; the console's calls
// place the cursor alike on all of them. Portable, so that tests run it
// against a console in memory; os_windows_console.cc gives it the real one.
#pragma once

#include <string_view>

namespace felt::os {

// A cell of a console's screen buffer, counted from 0.
struct ConsoleCell {
  int row;
  int column;
  bool operator==(const ConsoleCell&) const = default;
};

// What drawing needs of a console that is moved through calls.
class ConsoleCells {
 public:
  virtual ~ConsoleCells() = default;
  virtual int width() = 0;       // columns of the screen buffer
  virtual int height() = 0;      // rows of the screen buffer
  virtual int window_top() = 0;  // the buffer row shown on the window's first row
  virtual ConsoleCell cursor() = 0;
  virtual void place_cursor(ConsoleCell at) = 0;
  // Writes `bytes` at the cursor as the console writes text. With `wrap`
  // false a byte written into the last column leaves the cursor on it.
  virtual void write(std::string_view bytes, bool wrap) = 0;
  // Blanks `count` cells from `from` on, in the colours of new text, and
  // leaves the cursor where it is.
  virtual void erase(ConsoleCell from, int count) = 0;
};

// Carries out bytes on a console as a terminal would show them. Printable
// bytes (32 to 255) are text, a carriage return goes to the row's start, a
// line feed down a row in the same column (the console scrolls at its
// bottom), a backspace left; ESC [ with A, B, C, D (rows up and down,
// columns right and left), G (column), H (row and column in the window), K
// (erase in the row) and ESC 7 / ESC 8 (save and restore the cursor) are
// carried out by calls. Every other byte and sequence (colours, the bell, a
// scroll region) goes to the console as it is, for a console that takes
// them (Windows 10 and later). A byte in the last column leaves the cursor
// on it until the next byte of text, as on a terminal:
//   "abc" at column 77 of 80 columns, then "\r\n": "abc" ends the row and
//   the cursor stands at the next row's start, not one row further down.
class ConsoleDrawing {
 public:
  void draw(ConsoleCells& cells, std::string_view bytes);

 private:
  void write_text(ConsoleCells& cells, std::string_view text);
  void line_feed(ConsoleCells& cells);
  // Carries out ESC [ `parameters` `command`; false for one it leaves to
  // the console.
  bool control_sequence(ConsoleCells& cells, std::string_view parameters, char command);
  void pass_on(ConsoleCells& cells, std::string_view bytes);

  ConsoleCell at_{0, 0};
  // A byte stands in the last column: the next text goes to the next row.
  bool wrap_pending_ = false;
  ConsoleCell saved_{0, 0};
  bool saved_wrap_pending_ = false;
  // Where the last draw left the console's cursor; when it stands elsewhere
  // now, something else wrote (standard error, another program).
  ConsoleCell left_{-1, -1};
  int width_ = 80;
  int height_ = 25;
};

}  // namespace felt::os
