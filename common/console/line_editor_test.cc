/*
 * Drives `edit_step` with scripted key sequences and checks the resulting line, cursor and insert
 * mode. `run` starts from a fresh LineState, expands each text step into one character key per
 * byte, applies the keys in order and, when asked, counts the kBell outcomes. The table cases and
 * the separate tests for Enter, Break, the 255-byte limit and Ctrl+T all go through it.
 */
#include "common/console/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace felt {
namespace {

// Named keys for readable sequences; plain text stands for typed characters.
const Key kLeft{KeyCode::kLeft};
const Key kRight{KeyCode::kRight};
const Key kHome{KeyCode::kHome};
const Key kEnd{KeyCode::kEnd};
const Key kIns{KeyCode::kInsert};
const Key kDel{KeyCode::kDelete};
const Key kBs{KeyCode::kBackspace};
const Key kEsc{KeyCode::kEsc};
const Key kTab{KeyCode::kTab};
const Key kWordL{KeyCode::kWordLeft};
const Key kWordR{KeyCode::kWordRight};
const Key kCtrlEnd{KeyCode::kEraseToEnd};
// Ctrl+J arrives as kLeaveInsert, which only switches insert mode off.
const Key kCtrlJ{KeyCode::kLeaveInsert};
// Up has no use in the line, so it arrives as kRefused and rings the bell.
const Key kUp{KeyCode::kRefused};
const Key kF1{KeyCode::kFunction};

// The implicit constructors let one braced list mix strings and keys. An empty string gives the
// default kIgnored key, which changes nothing.
struct Step {
  std::string text;  // typed characters, or empty for `key`
  Key key{KeyCode::kIgnored};
  Step(const char* typed) : text(typed) {}  // NOLINT: sequences read as keys
  Step(Key k) : key(k) {}                   // NOLINT
};

struct EditCase {
  std::string name;
  std::vector<Step> steps;
  std::string line;
  std::size_t cursor;
  bool insert_mode;
};

// `bells` may be null when the count does not matter. Each call starts with an empty line in
// overwrite mode.
LineState run(const std::vector<Step>& steps, int* bells = nullptr) {
  LineState state;
  for (const Step& step : steps) {
    std::vector<Key> keys;
    if (step.text.empty()) {
      keys.push_back(step.key);
    } else {
      // The cast keeps bytes above 127 as their unsigned values in the key.
      for (char c : step.text) keys.push_back({KeyCode::kCharacter, static_cast<std::uint8_t>(c)});
    }
    for (Key key : keys) {
      if (edit_step(state, key) == EditOutcome::kBell && bells != nullptr) ++*bells;
    }
  }
  return state;
}

// Traced through edit_step: Tab from 3 adds 8 - 3 % 8 = 5 blanks, putting the cursor at 8, and x
// then lands at 9. Right twice at the end of "ab" appends two blanks before c. In insert mode, a
// typed before "b" leaves the cursor at 1, so Tab inserts 7 blanks and stops at 8. Ctrl+Left twice
// from the end of "a.b-c" passes c, then - and b, and stops at 2.
TEST(EditStep, KeySequences) {
  const std::vector<EditCase> cases = {
      {"typing", {"abc"}, "abc", 3, false},
      {"overwrite by default", {"abc", kLeft, kLeft, "x"}, "axc", 2, false},
      {"insert mode pushes in", {"abc", kLeft, kLeft, kIns, "xy"}, "axybc", 3, true},
      {"Ins toggles back", {"abc", kIns, kIns, kHome, "z"}, "zbc", 1, false},
      {"Left leaves insert mode", {"abc", kIns, kLeft, "x"}, "abx", 3, false},
      {"Ctrl+J leaves insert mode", {"ab", kHome, kIns, kCtrlJ, "x"}, "xb", 1, false},
      {"typing keeps insert mode", {"b", kHome, kIns, "a", kTab}, "a       b", 8, true},
      {"Left stops at the start", {"ab", kLeft, kLeft, kLeft}, "ab", 0, false},
      {"Right inside the line", {"ab", kHome, kRight}, "ab", 1, false},
      {"Right at the end puts a blank", {"ab", kRight, kRight, "c"}, "ab  c", 5, false},
      {"Backspace deletes left", {"abc", kLeft, kBs}, "ac", 1, false},
      {"Backspace at the start deletes under", {"abc", kHome, kBs}, "bc", 0, false},
      {"Backspace on an empty line", {kBs}, "", 0, false},
      {"Backspace keeps insert mode", {"ac", kLeft, kIns, kBs, "b"}, "bc", 1, true},
      {"Del deletes under the cursor", {"abc", kHome, kDel}, "bc", 0, false},
      {"Del at the end does nothing", {"abc", kDel}, "abc", 3, false},
      {"Home and End", {"abc", kHome, "x", kEnd, "y"}, "xbcy", 4, false},
      {"Ctrl+End erases to the end", {"abcdef", kLeft, kLeft, kLeft, kCtrlEnd}, "abc", 3, false},
      {"Esc erases the whole line", {"abc", kLeft, kEsc, "x"}, "x", 1, false},
      {"Esc leaves insert mode", {"abc", kIns, kEsc}, "", 0, false},
      {"Tab from 0 puts 8 blanks", {kTab}, "        ", 8, false},
      {"Tab from 3 puts 5 blanks", {"abc", kTab, "x"}, "abc     x", 9, false},
      {"Tab from 8 puts 8 blanks", {"abcdefgh", kTab}, "abcdefgh        ", 16, false},
      {"Tab overwrites in overwrite mode", {"abcdefghij", kHome, kTab}, "        ij", 8, false},
      {"Ctrl+Left to the word before", {"one two  three", kWordL}, "one two  three", 9, false},
      {"Ctrl+Left twice", {"one two  three", kWordL, kWordL}, "one two  three", 4, false},
      {"Ctrl+Left over punctuation", {"a.b-c", kWordL, kWordL}, "a.b-c", 2, false},
      {"Ctrl+Left at the start", {"ab", kHome, kWordL}, "ab", 0, false},
      {"Ctrl+Right to the next word", {"one two", kHome, kWordR}, "one two", 4, false},
      {"Ctrl+Right to the end", {"one two", kHome, kWordR, kWordR}, "one two", 7, false},
      {"Ctrl+Right from a gap", {"ab, cd", kHome, kRight, kRight, kWordR}, "ab, cd", 4, false},
      {"refused keys change nothing", {"ab", kUp, kLeft, kUp}, "ab", 1, false},
      {"function keys change nothing", {"ab", kF1}, "ab", 2, false},
  };
  for (const EditCase& c : cases) {
    LineState state = run(c.steps);
    EXPECT_TRUE(state.line == c.line && state.cursor == c.cursor &&
                state.insert_mode == c.insert_mode)
        << c.name << "\nexpected \"" << c.line << "\" cursor " << c.cursor << " insert "
        << c.insert_mode << "\nactual   \"" << state.line << "\" cursor " << state.cursor
        << " insert " << state.insert_mode;
  }
}

// Enter from Home in insert mode still moves the cursor to the end and switches insert mode off,
// because it is among the keys that leave that mode.
TEST(EditStep, EnterCompletesWhereverTheCursorIs) {
  LineState state = run({"abc", kHome, kIns});
  EXPECT_EQ(edit_step(state, {KeyCode::kEnter}), EditOutcome::kComplete);
  EXPECT_EQ(state.line, "abc");
  EXPECT_EQ(state.cursor, 3u);
  EXPECT_FALSE(state.insert_mode);
}

TEST(EditStep, BreakAndBellOutcomes) {
  LineState state = run({"abc"});
  EXPECT_EQ(edit_step(state, {KeyCode::kBreak}), EditOutcome::kBreak);
  EXPECT_EQ(edit_step(state, {KeyCode::kRefused}), EditOutcome::kBell);
  EXPECT_EQ(state.line, "abc");
}

// Only growing the line past 255 bytes rings the bell; each refused key leaves the line and cursor
// as they were.
TEST(EditStep, TheLineHoldsAtMost255Characters) {
  std::string full(255, 'x');
  int bells = 0;
  LineState state = run({full.c_str(), "y"}, &bells);
  EXPECT_EQ(state.line, full);
  EXPECT_EQ(bells, 1);

  // Overwriting inside a full line makes it no longer, so no bell.
  bells = 0;
  state = run({full.c_str(), kHome, "ab"}, &bells);
  EXPECT_EQ(state.line, "ab" + full.substr(2));
  EXPECT_EQ(bells, 0);

  // Inserting, a blank from Right or Tab at the end: all refused.
  for (Key key : {Key{KeyCode::kRight}, Key{KeyCode::kTab}}) {
    bells = 0;
    state = run({full.c_str(), key}, &bells);
    EXPECT_EQ(state.line, full);
    EXPECT_EQ(bells, 1);
  }
  bells = 0;
  state = run({full.c_str(), kHome, kIns, "a"}, &bells);
  EXPECT_EQ(state.line, full);
  EXPECT_EQ(state.cursor, 0u);
  EXPECT_EQ(bells, 1);

  // A tab that only partly fits puts what fits, then rings once.
  bells = 0;
  // From cursor 250, Tab wants 8 - 250 % 8 = 6 blanks. Five fill the line to 255, the sixth rings
  // the bell, and the five blanks stay.
  state = run({std::string(250, 'x').c_str(), kTab}, &bells);
  EXPECT_EQ(state.line, std::string(250, 'x') + std::string(5, ' '));
  EXPECT_EQ(bells, 1);
}

// Ctrl+T leaves the line and cursor untouched, and a second press hides the key line again.
TEST(EditStep, CtrlTFlipsTheKeyLineOnly) {
  LineState state = run({"ab", kLeft});
  edit_step(state, {KeyCode::kKeyLine});
  EXPECT_TRUE(state.key_line_shown);
  EXPECT_EQ(state.line, "ab");
  EXPECT_EQ(state.cursor, 1u);
  edit_step(state, {KeyCode::kKeyLine});
  EXPECT_FALSE(state.key_line_shown);
}

}  // namespace
}  // namespace felt
