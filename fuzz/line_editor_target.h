// Fuzz target: the line editor's key decoding, editing and redrawing. The
// first input byte chooses UTF-8 or not (bit 0), redirected input (bit 1:
// every byte is a key by itself) or a terminal's sequences, and whether a
// terminal may send more (bit 2); the second gives the terminal's width (1
// to 200), the third the column where the prompt left the cursor; the rest
// are the bytes typed. Whatever is typed, the line never exceeds 255 bytes,
// the cursor stays inside it, a refused key changes nothing, and the view's
// cursor stays on the screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/console/key_decoder.h"
#include "common/console/line_editor.h"
#include "common/console/line_view.h"
#include "fuzz/fuzz_support.h"

namespace felt::fuzz {

// The next key from `typed`, and how many bytes it took.
inline DecodedKey next_key(std::string_view typed, bool utf8, bool redirected, bool more_may_come) {
  if (redirected) return {key_for_byte(static_cast<std::uint8_t>(typed[0])), 1};
  DecodedKey decoded = decode_key(typed, utf8, more_may_come);
  check(decoded.used <= typed.size(), "a key took more bytes than there were");
  // A terminal that sends nothing more completes the key with what it sent.
  if (decoded.used == 0) decoded = decode_key(typed, utf8, false);
  check(decoded.used > 0, "a key took no byte from all there will be");
  return decoded;
}

inline int fuzz_line_editor(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  bool utf8 = data[0] & 1;
  bool redirected = data[0] & 2;
  bool more_may_come = data[0] & 4;
  int width = 1 + data[1] % 200;
  int start_column = data[2] % (width + 1);
  std::string_view typed(reinterpret_cast<const char*>(data + 3), size - 3);

  LineState state;
  LineView view(start_column, width, utf8);
  while (!typed.empty()) {
    DecodedKey decoded = next_key(typed, utf8, redirected, more_may_come);
    if (decoded.used == 0 || decoded.used > typed.size()) return 0;
    typed.remove_prefix(decoded.used);
    LineState before = state;
    EditOutcome outcome = edit_step(state, decoded.key);
    check(state.line.size() <= kLongestTypedLine, "the line grew beyond 255 bytes");
    check(state.cursor <= state.line.size(), "the cursor left the line");
    if (decoded.key.code == KeyCode::kTab && outcome == EditOutcome::kBell) {
      // Its blanks go in as if typed, one by one, until the line is full.
      check(state.line.size() == kLongestTypedLine, "a Tab rang the bell before the line was full");
    } else if (outcome == EditOutcome::kBell || decoded.key.code == KeyCode::kKeyLine) {
      check(state.line == before.line && state.cursor == before.cursor,
            "a refused key or Ctrl+T changed the line");
    }
    if (outcome == EditOutcome::kBreak) return 0;
    view.redraw(state);
    check(view.column() >= 0 && view.column() <= width, "the view's cursor left the row");
    check(view.rows_below_cursor() >= 0, "the view's cursor is below the line");
    if (outcome == EditOutcome::kComplete) {
      view.move_to_end(state);
      check(view.column() >= 0 && view.column() <= width, "the line's end lies off the row");
      state = LineState{};  // the next question starts afresh
      view = LineView(view.column() % (width + 1), width, utf8);
    }
  }
  return 0;
}

}  // namespace felt::fuzz
