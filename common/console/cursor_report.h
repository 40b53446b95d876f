// Where the terminal's cursor stands: the request that asks the terminal,
// and its answer among the bytes that come from the keyboard.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace felt {

// Asks the terminal for the cursor's position; it answers on its input.
constexpr std::string_view kCursorRequest = "\x1b[6n";

struct CursorReport {
  std::size_t start;   // where the answer begins among the bytes
  std::size_t length;  // its bytes
  int row;             // counted from 1
  int column;          // counted from 1
};

// The first whole answer ESC [ row ; column R in `bytes`, which may hold
// keys typed before and after it:
//   "ab\x1b[3;8Rc" -> start 2, length 6, row 3, column 8.
// nullopt when there is none yet.
std::optional<CursorReport> find_cursor_report(std::string_view bytes);

}  // namespace felt
