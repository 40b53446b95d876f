#include "common/console/line_view.h"

#include "common/chars/cp437.h"

namespace felt {
namespace {

constexpr int kKeyLabels = 10;
constexpr int kLabelWidth = 8;  // the number, a reverse-video field, a blank

void csi(int count, char command, std::string& out) {
  if (count <= 0) return;
  out += "\x1b[";
  if (count > 1) out += std::to_string(count);
  out += command;
}

}  // namespace

void append_shown_byte(unsigned char byte, bool utf8, std::string& out) {
  // Control bytes would move the cursor instead of taking a column, which
  // would throw every later position off.
  if (byte < 32 || byte == 127) {
    out += '?';
  } else if (utf8) {
    append_cp437_as_utf8(byte, out);
  } else {
    out += static_cast<char>(byte);
  }
}

LineView::LineView(int start_column, int width, bool utf8)
    : start_(start_column),
      width_(width > 0 ? width : 1),
      utf8_(utf8),
      new_row_first_(start_column >= width_),
      cursor_column_(start_column) {
  if (new_row_first_) {
    start_ = 0;
    cursor_column_ = width_ - 1;
  }
}

void LineView::set_width(int width) {
  if (width <= 0 || width == width_) return;
  // The cursor stays where the terminal put it; the line's first row is
  // taken to be the cursor's row less the rows it was counted below it.
  width_ = width;
  if (start_ >= width_) start_ = width_ - 1;
  if (cursor_column_ >= width_) cursor_column_ = width_ - 1;
}

void LineView::move_to(int position, std::string& out) {
  int row = position / width_;
  int column = position % width_;
  if (row < cursor_row_) csi(cursor_row_ - row, 'A', out);
  if (row > cursor_row_) csi(row - cursor_row_, 'B', out);
  out += '\r';
  csi(column, 'C', out);
  cursor_row_ = row;
  cursor_column_ = column;
}

std::string LineView::redraw(const LineState& state) {
  std::string out;
  if (new_row_first_) {
    out += "\r\n";
    new_row_first_ = false;
    cursor_row_ = 0;
    cursor_column_ = 0;
  }
  move_to(start_, out);
  for (char c : state.line) append_shown_byte(static_cast<unsigned char>(c), utf8_, out);
  int end = start_ + static_cast<int>(state.line.size());
  // A line that ends exactly at the right edge leaves the terminal waiting
  // to wrap, where erasing would take the last character; step onto the
  // next row, as a cursor past the last column does.
  if (!state.line.empty() && end % width_ == 0) out += "\r\n";
  cursor_row_ = end / width_;
  cursor_column_ = end % width_;
  out += "\x1b[K";
  // Rows that a longer line took before are emptied one by one; erasing to
  // the end of the screen would take the function-key line with them.
  int stale_rows = rows_used_ - 1 - cursor_row_;
  for (int i = 0; i < stale_rows; ++i) out += "\x1b[B\x1b[2K";
  csi(stale_rows, 'A', out);
  rows_used_ = cursor_row_ + 1;
  move_to(start_ + static_cast<int>(state.cursor), out);
  return out;
}

std::string LineView::move_to_end(const LineState& state) {
  std::string out;
  int end = start_ + static_cast<int>(state.line.size());
  if (state.line.empty() || end % width_ != 0) {
    move_to(end, out);
    return out;
  }
  // A line that fills its last row leaves the cursor past the last column,
  // as any console output does, so that a line end that follows does not
  // leave an empty row: rewriting the last character gets there.
  move_to(end - 1, out);
  append_shown_byte(static_cast<unsigned char>(state.line.back()), utf8_, out);
  cursor_column_ = width_;
  return out;
}

std::string show_key_line(int rows, int width, int rows_below_cursor) {
  std::string out;
  if (rows < 2) return out;
  // Line feeds from the cursor's row scroll the screen when the typed line
  // reaches the bottom row, so that the row under it is free; moving back up
  // lands on the same character. Raw output moves down without a return.
  int free_rows = rows_below_cursor + 1;
  out.append(static_cast<std::size_t>(free_rows), '\n');
  csi(free_rows, 'A', out);
  out +=
      "\x1b"
      "7";
  out += "\x1b[1;" + std::to_string(rows - 1) + "r";
  out += "\x1b[" + std::to_string(rows) + ";1H\x1b[2K";
  for (int key = 1; key <= kKeyLabels && key * kLabelWidth <= width; ++key) {
    std::string number = std::to_string(key);
    out += number;
    out += "\x1b[7m";
    out.append(static_cast<std::size_t>(kLabelWidth - 1) - number.size(), ' ');
    out += "\x1b[m ";
  }
  out +=
      "\x1b"
      "8";
  return out;
}

std::string hide_key_line(int rows) {
  std::string out =
      "\x1b"
      "7\x1b[r";
  out += "\x1b[" + std::to_string(rows) + ";1H\x1b[2K";
  out +=
      "\x1b"
      "8";
  return out;
}

}  // namespace felt
