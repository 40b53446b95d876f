#include "common/os/console_drawing.h"

#include <algorithm>

namespace felt::os {
namespace {

constexpr char kEsc = '\x1b';

bool is_text(unsigned char byte) { return byte >= 32; }

// The `index`th number of "5;12" (from 0); `otherwise` when it is missing
// or 0, as a terminal takes ESC [ C and ESC [ 0 C for ESC [ 1 C.
int parameter(std::string_view parameters, int index, int otherwise) {
  int value = 0;
  for (char c : parameters) {
    if (c == ';') {
      if (index-- == 0) break;
      value = 0;
    } else if (index == 0) {
      value = value * 10 + (c - '0');
      if (value > 9999) value = 9999;
    }
  }
  return index > 0 || value == 0 ? otherwise : value;
}

}  // namespace

void ConsoleDrawing::draw(ConsoleCells& cells, std::string_view bytes) {
  width_ = std::max(cells.width(), 1);
  height_ = std::max(cells.height(), 1);
  ConsoleCell cursor = cells.cursor();
  if (!(cursor == left_)) {
    at_ = cursor;
    wrap_pending_ = false;
  }
  std::size_t i = 0;
  while (i < bytes.size()) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    if (is_text(byte)) {
      std::size_t end = i;
      while (end < bytes.size() && is_text(static_cast<unsigned char>(bytes[end]))) ++end;
      write_text(cells, bytes.substr(i, end - i));
      i = end;
      continue;
    }
    if (byte == '\r' || byte == '\b') {
      // From a byte in the last column, a backspace lands left of it.
      at_.column = byte == '\r' ? 0 : std::max(at_.column - 1, 0);
      wrap_pending_ = false;
      ++i;
      continue;
    }
    if (byte == '\n') {
      line_feed(cells);
      ++i;
      continue;
    }
    if (byte != kEsc) {
      pass_on(cells, bytes.substr(i, 1));
      ++i;
      continue;
    }
    if (i + 1 < bytes.size() && (bytes[i + 1] == '7' || bytes[i + 1] == '8')) {
      if (bytes[i + 1] == '7') {
        saved_ = at_;
        saved_wrap_pending_ = wrap_pending_;
      } else {
        at_ = saved_;
        wrap_pending_ = saved_wrap_pending_;
      }
      i += 2;
      continue;
    }
    // ESC [, parameters (digits and semicolons), the command.
    std::size_t end = i + 1;
    bool plain = end < bytes.size() && bytes[end] == '[';
    if (plain) ++end;
    std::size_t first = end;
    while (plain && end < bytes.size() &&
           ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) {
      ++end;
    }
    std::size_t numbers_end = end;
    // The rest of a sequence that is not ours: its other parameter bytes
    // (ESC [ ? 25 l) and intermediate bytes, up to its command.
    while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x3F) ++end;
    std::size_t length = std::min(end + 1, bytes.size()) - i;
    if (!plain || end >= bytes.size() || end != numbers_end ||
        !control_sequence(cells, bytes.substr(first, end - first), bytes[end])) {
      pass_on(cells, bytes.substr(i, length));
    }
    i += length;
  }
  cells.place_cursor(at_);
  left_ = at_;
}

void ConsoleDrawing::write_text(ConsoleCells& cells, std::string_view text) {
  while (!text.empty()) {
    if (wrap_pending_) {
      line_feed(cells);
      at_.column = 0;
    }
    auto room = static_cast<std::size_t>(width_ - at_.column);
    std::size_t count = std::min(text.size(), room);
    bool fills_row = count == room;
    cells.place_cursor(at_);
    // The console would move on to the next row at once, and scroll at the
    // bottom, where a terminal waits for the next byte.
    cells.write(text.substr(0, count), !fills_row);
    at_.column += static_cast<int>(count);
    if (fills_row) {
      at_.column = width_ - 1;
      wrap_pending_ = true;
    }
    text.remove_prefix(count);
  }
}

// The console's own line feed, so that it scrolls at the bottom of the
// screen buffer, or of a scroll region where the console keeps one; the
// column stays, whether or not the console returns to the row's start.
void ConsoleDrawing::line_feed(ConsoleCells& cells) {
  cells.place_cursor(at_);
  cells.write("\n", true);
  at_.row = cells.cursor().row;
  wrap_pending_ = false;
}

bool ConsoleDrawing::control_sequence(ConsoleCells& cells, std::string_view parameters,
                                      char command) {
  int count = parameter(parameters, 0, 1);
  switch (command) {
    case 'A':
      at_.row = std::max(at_.row - count, 0);
      break;
    case 'B':
      at_.row = std::min(at_.row + count, height_ - 1);
      break;
    case 'C':
      at_.column = std::min(at_.column + count, width_ - 1);
      break;
    case 'D':
      at_.column = std::max(at_.column - count, 0);
      break;
    case 'G':
      at_.column = std::min(count, width_) - 1;
      break;
    case 'H':
      at_.row = std::min(cells.window_top() + count - 1, height_ - 1);
      at_.column = std::min(parameter(parameters, 1, 1), width_) - 1;
      break;
    case 'K': {
      int mode = parameter(parameters, 0, 0);
      if (mode == 0) cells.erase(at_, width_ - at_.column);
      if (mode == 1) cells.erase({at_.row, 0}, at_.column + 1);
      if (mode == 2) cells.erase({at_.row, 0}, width_);
      if (mode > 2) return false;
      break;
    }
    default:
      return false;
  }
  wrap_pending_ = false;
  return true;
}

// The console carries it out, or shows it, where the cursor stands; the
// cursor is then wherever the console put it.
void ConsoleDrawing::pass_on(ConsoleCells& cells, std::string_view bytes) {
  cells.place_cursor(at_);
  cells.write(bytes, true);
  at_ = cells.cursor();
  wrap_pending_ = false;
}

}  // namespace felt::os
