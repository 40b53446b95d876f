#include "common/console/line_editor.h"

namespace felt {
namespace {

constexpr std::size_t kTabStop = 8;

// Words, for Ctrl+Left and Ctrl+Right, are runs of letters and digits only;
// every other byte, blanks and punctuation alike, separates them.
bool in_word(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

EditOutcome put_character(LineState& state, char c) {
  bool replaces = !state.insert_mode && state.cursor < state.line.size();
  if (replaces) {
    state.line[state.cursor] = c;
  } else {
    if (state.line.size() >= kLongestTypedLine) return EditOutcome::kBell;
    state.line.insert(state.cursor, 1, c);
  }
  ++state.cursor;
  return EditOutcome::kGoOn;
}

void word_left(LineState& state) {
  std::size_t i = state.cursor;
  while (i > 0 && !in_word(state.line[i - 1])) --i;
  while (i > 0 && in_word(state.line[i - 1])) --i;
  state.cursor = i;
}

void word_right(LineState& state) {
  std::size_t i = state.cursor;
  while (i < state.line.size() && in_word(state.line[i])) ++i;
  while (i < state.line.size() && !in_word(state.line[i])) ++i;
  state.cursor = i;
}

// Tab puts blanks as if they were typed, up to the next multiple of eight
// counted from the start of the line: 1 to 8 of them.
EditOutcome put_tab(LineState& state) {
  std::size_t count = kTabStop - state.cursor % kTabStop;
  for (std::size_t i = 0; i < count; ++i) {
    if (put_character(state, ' ') == EditOutcome::kBell) return EditOutcome::kBell;
  }
  return EditOutcome::kGoOn;
}

}  // namespace

EditOutcome edit_step(LineState& state, Key key) {
  switch (key.code) {
    case KeyCode::kCharacter:
      return put_character(state, static_cast<char>(key.byte));
    case KeyCode::kTab:
      return put_tab(state);
    case KeyCode::kBackspace:
      // At the start of the line it takes the character under the cursor.
      if (state.cursor > 0) {
        --state.cursor;
        state.line.erase(state.cursor, 1);
      } else if (!state.line.empty()) {
        state.line.erase(0, 1);
      }
      return EditOutcome::kGoOn;
    case KeyCode::kDelete:
      if (state.cursor < state.line.size()) state.line.erase(state.cursor, 1);
      return EditOutcome::kGoOn;
    case KeyCode::kInsert:
      state.insert_mode = !state.insert_mode;
      return EditOutcome::kGoOn;
    case KeyCode::kKeyLine:
      state.key_line_shown = !state.key_line_shown;
      return EditOutcome::kGoOn;
    case KeyCode::kBreak:
      return EditOutcome::kBreak;
    case KeyCode::kFunction:
    case KeyCode::kIgnored:
      return EditOutcome::kGoOn;
    case KeyCode::kRefused:
      return EditOutcome::kBell;
    default:
      break;
  }
  // The remaining keys move the cursor or erase, and all leave insert mode.
  state.insert_mode = false;
  switch (key.code) {
    case KeyCode::kEnter:
      state.cursor = state.line.size();
      return EditOutcome::kComplete;
    case KeyCode::kLeft:
      if (state.cursor > 0) --state.cursor;
      break;
    case KeyCode::kRight:
      if (state.cursor == state.line.size()) return put_character(state, ' ');
      ++state.cursor;
      break;
    case KeyCode::kWordLeft:
      word_left(state);
      break;
    case KeyCode::kWordRight:
      word_right(state);
      break;
    case KeyCode::kHome:
      state.cursor = 0;
      break;
    case KeyCode::kEnd:
      state.cursor = state.line.size();
      break;
    case KeyCode::kEraseToEnd:
      state.line.erase(state.cursor);
      break;
    case KeyCode::kEsc:
      state.line.clear();
      state.cursor = 0;
      break;
    default:  // kLeaveInsert and keys that only switch insert mode off
      break;
  }
  return EditOutcome::kGoOn;
}

}  // namespace felt
