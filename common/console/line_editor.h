// The line editor's logic: what each key does to the typed line, apart from
// any terminal, so that it is tested with sequences of keys.
#pragma once

#include <cstddef>
#include <string>

#include "common/console/key_decoder.h"

namespace felt {

// The longest typed line, in bytes.
constexpr std::size_t kLongestTypedLine = 255;

struct LineState {
  std::string line;             // code page 437 bytes, at most kLongestTypedLine
  std::size_t cursor = 0;       // 0 to line.size(): index of the byte under the cursor
  bool insert_mode = false;     // starts in overwrite mode
  bool key_line_shown = false;  // the function-key line on the bottom row
};

enum class EditOutcome {
  kGoOn,      // keep reading keys
  kBell,      // sound the bell; the line is unchanged
  kComplete,  // Enter: the line is done
  kBreak,     // Ctrl+C: the program is broken off
};

// Applies one key to `state`:
//   overwrite mode, "abc" with the cursor on b, character x -> "axc"
//   insert mode, same                                       -> "axbc"
//   Backspace at the start of "abc"                         -> "bc"
//   Right at the end of "ab"                                -> "ab " (a blank as if typed)
//   Tab with the cursor at 3                                 -> five blanks, cursor at 8
// A key that would make the line longer than kLongestTypedLine changes
// nothing and gives kBell. Ctrl+T only flips `key_line_shown`.
EditOutcome edit_step(LineState& state, Key key);

}  // namespace felt
