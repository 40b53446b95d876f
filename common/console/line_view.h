// How the typed line stands on a terminal: the bytes that redraw it in place
// from where the prompt left the cursor, running on to the next rows when it
// is longer than the rest of the row, and the function-key line on the
// bottom row. Builds bytes only; the caller writes each result with one
// write, so a redraw never shows half-done.
#pragma once

#include <string>

#include "common/console/line_editor.h"

namespace felt {

class LineView {
 public:
  // `start_column`: the cursor's column when editing begins, 0 to `width`
  // (`width` when the prompt filled the row and the cursor waits to move on).
  // `width`: the terminal's columns. `utf8`: bytes 128 to 255 are shown as
  // their code page 437 characters in UTF-8.
  LineView(int start_column, int width, bool utf8);

  // Redraws the whole line and puts the cursor on `state.cursor`. The first
  // call draws it where the prompt left the cursor.
  std::string redraw(const LineState& state);
  // Puts the cursor just past the last byte of the line; when that byte
  // fills the row, the cursor waits past the last column (column() is then
  // the width) and the next byte goes to the next row.
  std::string move_to_end(const LineState& state);
  // The cursor's column after the last redraw or move, counted from 0.
  int column() const { return cursor_column_; }

  // After the terminal changed width: later redraws lay the line out anew.
  void set_width(int width);
  int width() const { return width_; }

  // The rows below the cursor's row that the line takes.
  int rows_below_cursor() const { return rows_used_ - 1 - cursor_row_; }

 private:
  // Moves from the cursor's (row, column) to linear position `position`.
  void move_to(int position, std::string& out);

  int start_;
  int width_;
  bool utf8_;
  bool new_row_first_;  // the prompt filled its row: start on the next one
  int cursor_row_ = 0;  // rows below the line's first row
  int cursor_column_;
  int rows_used_ = 1;
};

// The bytes that show the function-key line on the bottom row of a terminal
// of `rows` by `width`, keep it out of the scrolling text above it, and put
// the cursor back where it was. `rows_below_cursor`: rows of the typed line
// under the cursor, which must not land on the bottom row. One label per
// function key 1 to 10, as many as fit; no key has a text.
std::string show_key_line(int rows, int width, int rows_below_cursor);
// The bytes that take the function-key line away again and let the whole
// screen scroll; the cursor stays where it is.
std::string hide_key_line(int rows);

// How one byte of the typed line looks on the terminal: one column wide.
void append_shown_byte(unsigned char byte, bool utf8, std::string& out);

}  // namespace felt
