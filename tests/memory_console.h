// A console's screen buffer in memory, moved through calls as a Windows
// console is, for the tests of the console drawing on every platform. It
// behaves like the consoles that carry out no escape sequence (Wine's,
// those older than Windows 10): text that reaches the last column moves the
// cursor on to the next row at once, a line feed also returns to the row's
// start, the bottom row scrolls, and every other byte is a character.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/os/console_drawing.h"

namespace felt::testing {

class MemoryConsole : public os::ConsoleCells {
 public:
  MemoryConsole(int rows, int columns)
      : columns_(columns), rows_(static_cast<std::size_t>(rows), blank_row()) {}

  int width() override { return columns_; }
  int height() override { return static_cast<int>(rows_.size()); }
  int window_top() override { return 0; }
  os::ConsoleCell cursor() override { return cursor_; }
  void place_cursor(os::ConsoleCell at) override { cursor_ = at; }

  void write(std::string_view bytes, bool wrap) override {
    written += bytes;
    for (char c : bytes) {
      if (c == '\n') {
        cursor_.column = 0;
        next_row();
      } else if (c == '\r') {
        cursor_.column = 0;
      } else {
        rows_[static_cast<std::size_t>(cursor_.row)][static_cast<std::size_t>(cursor_.column)] = c;
        if (cursor_.column + 1 < columns_) {
          ++cursor_.column;
        } else if (wrap) {
          cursor_.column = 0;
          next_row();
        }
      }
    }
  }

  void erase(os::ConsoleCell from, int count) override {
    for (int column = from.column; column < from.column + count && column < columns_; ++column) {
      rows_[static_cast<std::size_t>(from.row)][static_cast<std::size_t>(column)] = ' ';
    }
  }

  // Row `row` without its trailing blanks.
  std::string row(int row) const {
    std::string text = rows_[static_cast<std::size_t>(row)];
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  // Every row in full, for a failure message.
  std::string screen() const {
    std::string text;
    for (const std::string& row : rows_) text += "|" + row + "|\n";
    return text;
  }

  std::string written;  // every byte the console was given, escape sequences included

 private:
  std::string blank_row() const { return std::string(static_cast<std::size_t>(columns_), ' '); }
  void next_row() {
    if (cursor_.row + 1 < height()) {
      ++cursor_.row;
      return;
    }
    rows_.erase(rows_.begin());
    rows_.push_back(blank_row());
  }

  int columns_;
  std::vector<std::string> rows_;
  os::ConsoleCell cursor_{0, 0};
};

}  // namespace felt::testing
