// The setup dialogue on a console that gives key events (a Windows console),
// run in process on every platform: recorded key events in, the typed
// lines, the configuration file and the screen writes out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/console/console.h"
#include "common/console/console_key_event.h"
#include "common/console/keyboard.h"
#include "common/console/line_view.h"
#include "common/files/channels.h"
#include "common/os/os.h"
#include "common/program/program_frame.h"
#include "common/statements/prompted_input.h"
#include "setup/feltconf.h"

namespace felt {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kCtrl = kHeldLeftCtrl;
constexpr std::uint32_t kAlt = kHeldLeftAlt;
constexpr std::uint32_t kShift = kHeldShift;
constexpr std::uint32_t kGrey = kEnhancedKey;

using Events = std::vector<ConsoleKeyEvent>;

// Key events as a console records them: every key pressed and released.
class Typing {
 public:
  // Each character as the key that yields it, Shift held for capitals.
  Typing& text(std::u16string_view characters) {
    for (char16_t c : characters) {
      bool capital = c >= u'A' && c <= u'Z';
      // Letters and digits are keys of their own; punctuation shares keys
      // whose codes tell nothing here (0xBA), and other characters come
      // from an input method (0xE7).
      char16_t key = c >= u'a' && c <= u'z'                             ? char16_t(c - 32)
                     : (c >= u'0' && c <= u'9') || capital || c == u' ' ? c
                     : c < 128                                          ? char16_t{0xBA}
                                                                        : char16_t{0xE7};
      if (capital) events.push_back({true, 1, vk::kShift, 0, kShift});
      key_with(key, capital ? kShift : 0, c);
      if (capital) events.push_back({false, 1, vk::kShift, 0, 0});
    }
    return *this;
  }
  // A key pressed and released, with the character it yields.
  Typing& key_with(std::uint16_t key, std::uint32_t held = 0, char16_t c = 0) {
    events.push_back({true, 1, key, c, held});
    events.push_back({false, 1, key, c, held});
    return *this;
  }
  Typing& grey(std::uint16_t key, std::uint32_t held = 0) { return key_with(key, held | kGrey); }
  Typing& enter() { return key_with(vk::kReturn, 0, 13); }
  Typing& event(const ConsoleKeyEvent& recorded) {
    events.push_back(recorded);
    return *this;
  }
  Events events;
};

// Standard input and output on one console whose keyboard gives the
// recorded events, batch after batch: the next batch is typed only once the
// program has taken every event of the one before, so discarding what was
// typed ahead drops the rest of the current batch only. When every event
// is taken, reading fails, which the program takes as the end of its input.
class KeyEventConsole : public os::System {
 public:
  explicit KeyEventConsole(std::vector<Events> batches) {
    for (Events& batch : batches) batches_.emplace_back(batch.begin(), batch.end());
  }

  bool is_terminal(int fd) override { return fd == os::kStdin || fd == os::kStdout; }
  bool reads_key_events(int fd) override { return fd == os::kStdin; }
  int read_key_event(int fd, ConsoleKeyEvent& event) override {
    if (fd != os::kStdin) return -EBADF;
    while (!batches_.empty() && batches_.front().empty()) batches_.pop_front();
    if (batches_.empty()) return -EIO;
    event = batches_.front().front();
    batches_.front().pop_front();
    return 0;
  }
  bool wait_for_input(int fd, int) override { return fd == os::kStdin; }
  long read(int fd, void* buffer, std::size_t count) override {
    // The keys of this console come as events only.
    if (fd == os::kStdin) return -EIO;
    return System::read(fd, buffer, count);
  }
  long write(int fd, const void* buffer, std::size_t count) override {
    if (fd != os::kStdout) return System::write(fd, buffer, count);
    screen.append(static_cast<const char*>(buffer), count);
    return static_cast<long>(count);
  }
  int cursor_column(int fd) override { return fd == os::kStdout ? 0 : -EBADF; }
  int terminal_columns(int) override { return 80; }
  int terminal_rows(int) override { return 25; }
  int enter_raw_mode(int) override { return 0; }
  int enter_raw_output_mode(int) override { return 0; }
  void leave_raw_mode(int) override {}
  void restore_terminal() override {}
  void discard_typed_ahead(int) override {
    if (!batches_.empty()) batches_.front().clear();
  }

  std::size_t events_left() const {
    std::size_t left = 0;
    for (const auto& batch : batches_) left += batch.size();
    return left;
  }

  std::string screen;  // every byte written to standard output

 private:
  std::deque<std::deque<ConsoleKeyEvent>> batches_;
};

// What the screen writes leave on an 80-column screen, for the bytes the
// dialogue sends: characters, carriage return, line feed, the bell, cursor
// moves and erasing within a row.
class Screen {
 public:
  Screen(std::string_view bytes, bool utf8) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      auto c = static_cast<unsigned char>(bytes[i]);
      if (c == 27) {
        i = sequence(bytes, i);
      } else if (c == '\r') {
        column_ = 0;
      } else if (c == '\n') {
        ++row_;
      } else if (c == 7) {
        ++bells_;
      } else if (utf8 && (c & 0xC0) == 0x80) {
        cell(last_row_, last_column_) += static_cast<char>(c);  // the rest of a character
      } else {
        if (column_ >= kWidth) {
          column_ = 0;
          ++row_;
        }
        cell(row_, column_) = std::string(1, static_cast<char>(c));
        last_row_ = row_;
        last_column_ = column_++;
      }
    }
  }

  // The row's text without the blanks at its end.
  std::string row(int number) const {
    std::string text;
    if (number < static_cast<int>(rows_.size())) {
      for (const std::string& shown : rows_[static_cast<std::size_t>(number)]) {
        text += shown.empty() ? " " : shown;
      }
    }
    return text.erase(text.find_last_not_of(' ') + 1);
  }
  int cursor_row() const { return row_; }
  int cursor_column() const { return column_; }
  int bells() const { return bells_; }

 private:
  static constexpr int kWidth = 80;

  std::string& cell(int row, int column) {
    if (row >= static_cast<int>(rows_.size())) rows_.resize(static_cast<std::size_t>(row) + 1);
    auto& cells = rows_[static_cast<std::size_t>(row)];
    if (column >= static_cast<int>(cells.size()))
      cells.resize(static_cast<std::size_t>(column) + 1);
    return cells[static_cast<std::size_t>(column)];
  }

  // Acts on the escape sequence at `start`; gives the index of its last byte.
  std::size_t sequence(std::string_view bytes, std::size_t start) {
    if (start + 1 >= bytes.size() || bytes[start + 1] != '[') return start + 1;  // ESC 7, ESC 8
    int count = 0;
    std::size_t i = start + 2;
    while (i < bytes.size() &&
           (std::isdigit(static_cast<unsigned char>(bytes[i])) != 0 || bytes[i] == ';')) {
      if (bytes[i] != ';') count = count * 10 + (bytes[i] - '0');
      ++i;
    }
    if (i == bytes.size()) return i - 1;
    int n = count > 0 ? count : 1;
    switch (bytes[i]) {
      case 'A':
        row_ -= n;
        break;
      case 'B':
        row_ += n;
        break;
      case 'C':
        column_ = std::min(column_ + n, kWidth - 1);
        break;
      case 'K':  // to the end of the row, or (2) the whole row
        for (int column = count == 2 ? 0 : column_; column < kWidth; ++column) {
          cell(row_, column).clear();
        }
        break;
      default:
        break;
    }
    return i;
  }

  std::vector<std::vector<std::string>> rows_;
  int row_ = 0;
  int column_ = 0;
  int last_row_ = 0;
  int last_column_ = 0;
  int bells_ = 0;
};

// How the line's bytes look on this console.
std::string shown(std::string_view line) {
  std::string out;
  for (char c : line) append_shown_byte(static_cast<unsigned char>(c), console_shows_utf8(), out);
  return out.erase(out.find_last_not_of(' ') + 1);
}

struct EditCase {
  const char* what;
  Events events;  // Enter follows
  std::string line;
  int bells;
};

TEST(KeyEvents, EditingKeysMakeTheTypedLine) {
  const EditCase cases[] = {
      {"typed, each key pressed and released", Typing().text(u"Abc 12").events, "Abc 12", 0},
      {"Left, Ins and insert mode",
       Typing().text(u"abcd").grey(vk::kLeft).grey(vk::kLeft).grey(vk::kInsert).text(u"XY").events,
       "abXYcd", 0},
      {"Home and overwrite mode", Typing().text(u"abcd").grey(vk::kHome).text(u"X").events, "Xbcd",
       0},
      {"Backspace, then Del",
       Typing().text(u"abcd").grey(vk::kLeft).key_with(vk::kBack, 0, 8).grey(vk::kDelete).events,
       "ab", 0},
      {"Ctrl+Left twice, End, Ctrl+Left, Ctrl+Right, Ctrl+End",
       Typing()
           .text(u"one two three")
           .grey(vk::kLeft, kCtrl)
           .grey(vk::kLeft, kCtrl)
           .grey(vk::kEnd)
           .grey(vk::kLeft, kCtrl)
           .grey(vk::kLeft, kCtrl)
           .grey(vk::kRight, kCtrl)
           .grey(vk::kEnd, kCtrl)
           .events,
       "one two ", 0},
      {"Esc erases the line", Typing().text(u"abc").key_with(vk::kEscape, 0, 27).text(u"xy").events,
       "xy", 0},
      {"Tab to the next multiple of 8",
       Typing().text(u"ab").key_with(vk::kTab, 0, 9).text(u"c").events, "ab      c", 0},
      {"Right at the end puts a blank", Typing().text(u"ab").grey(vk::kRight).text(u"c").events,
       "ab c", 0},
      {"control-key twins: Ctrl+], Ctrl+K, Ctrl+U, Ctrl+backslash",
       Typing()
           .text(u"junk")
           .key_with('U', kCtrl, 21)
           .text(u"abc")
           .key_with(0xDD, kCtrl, 0x1D)
           .key_with(0xDD, kCtrl, 0x1D)
           .key_with('K', kCtrl, 11)
           .text(u"X")
           .key_with(0xDC, kCtrl, 0x1C)
           .text(u"Y")
           .events,
       "XbY", 0},
      {"Ctrl+Enter leaves insert mode",
       Typing()
           .text(u"ab")
           .grey(vk::kHome)
           .grey(vk::kInsert)
           .text(u"x")
           .key_with(vk::kReturn, kCtrl, 10)
           .text(u"y")
           .events,
       "xyb", 0},
      {"refused keys sound the bell and change nothing",
       Typing()
           .text(u"a")
           .grey(vk::kUp)
           .grey(vk::kNext)
           .key_with('A', kAlt, u'a')
           .key_with(0x70, kShift)
           .key_with(0x45, kHeldLeftCtrl | kHeldRightAlt, u'\u20ac')  // the euro
           .event({true, 1, 0xE7, 0xD83D, 0})                         // an emoji
           .event({true, 1, 0xE7, 0xDE00, 0})
           .text(u"b")
           .events,
       "ab", 6},
      {"F1, Pause, the menu key and lone modifiers do nothing",
       Typing()
           .text(u"a")
           .key_with(0x70)
           .key_with(vk::kPause)
           .grey(0x5D)
           .key_with(vk::kControl, kCtrl)
           .key_with(vk::kMenu, kAlt)
           .key_with(vk::kCapital)
           .text(u"b")
           .events,
       "ab", 0},
      {"characters in code page 437: typed, with AltGr, with Alt and the keypad",
       Typing()
           .text(u"caf\u00e9 ")
           .key_with('Q', kHeldLeftCtrl | kHeldRightAlt, u'@')
           .key_with(vk::kMenu, kAlt)
           .event({true, 1, vk::kMenu, 0, kAlt})
           .event({true, 1, 0x62, 0, kAlt | kNumLockOn})  // keypad 2
           .event({false, 1, 0x62, 0, kAlt | kNumLockOn})
           .event({true, 1, 0x61, 0, kAlt | kNumLockOn})  // keypad 1
           .event({false, 1, 0x61, 0, kAlt | kNumLockOn})
           .event({false, 1, vk::kMenu, u'\u2591', kNumLockOn})
           .events,
       "caf\x82 @\xb0", 0},
      {"a key held down",
       Typing().event({true, 3, 'X', u'x', 0}).event({false, 1, 'X', u'x', 0}).events, "xxx", 0},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    Events events = c.events;
    Typing enter;
    enter.enter();
    events.insert(events.end(), enter.events.begin(), enter.events.end());
    KeyEventConsole console({events});
    os::System* previous = os::use_system(&console);
    keyboard_reset();
    console_start();
    std::string line = edit_typed_line();
    keyboard_reset();
    os::use_system(previous);
    EXPECT_EQ(line, c.line);
    Screen screen(console.screen, console_shows_utf8());
    EXPECT_EQ(screen.row(0), shown(c.line));
    EXPECT_EQ(screen.cursor_row(), 0);
    EXPECT_EQ(screen.cursor_column(), static_cast<int>(c.line.size()));
    EXPECT_EQ(screen.bells(), c.bells);
    EXPECT_EQ(console.events_left(), 1u) << "all but the release of Enter taken";
  }
}

// A fresh directory made the working directory for the scope.
class ScratchDirectory {
 public:
  ScratchDirectory()
      : path_(fs::temp_directory_path() /
              ("felt-key-events-" + std::to_string(std::random_device{}()))),
        previous_(fs::current_path()) {
    fs::create_directories(path_);
    fs::current_path(path_);
  }
  ~ScratchDirectory() {
    fs::current_path(previous_);
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  std::vector<std::string> names() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
  std::string bytes_of(const std::string& name) const {
    std::ifstream file(path_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

 private:
  fs::path path_;
  fs::path previous_;
};

struct DialogueRun {
  int status;
  std::string screen;
  std::size_t events_left;
};

DialogueRun run_feltconf(std::vector<Events> batches) {
  KeyEventConsole console(std::move(batches));
  os::System* previous = os::use_system(&console);
  keyboard_reset();
  int status = run_program(kFeltconfProgram, feltconf_main_routine);
  keyboard_reset();
  reset_channels();
  os::use_system(previous);
  return {status, console.screen, console.events_left()};
}

TEST(KeyEvents, DialogueWritesTheConfigurationFromEditedAnswers) {
  ScratchDirectory directory;
  Typing typing;
  typing.text(u"door.cfx").key_with(vk::kBack, 0, 8).text(u"g").enter();
  typing.text(u"DORINFO1.DEF").enter();
  typing.text(u"Velvet BBS").grey(vk::kHome).grey(vk::kInsert).text(u"The ").enter();
  typing.text(u"Ann").enter();
  typing.text(u"Smith").grey(vk::kLeft, kCtrl).grey(vk::kEnd, kCtrl).text(u"Jones").enter();
  typing.enter();
  typing.text(u"top.asc").enter();
  typing.grey(vk::kUp).text(u"3").enter();
  DialogueRun run = run_feltconf({typing.events});
  EXPECT_EQ(run.status, kExitNormal);
  EXPECT_EQ(directory.names(), std::vector<std::string>{"DOOR.CFG"});
  EXPECT_EQ(directory.bytes_of("DOOR.CFG"),
            "DORINFO1.DEF\r\nThe Velvet BBS\r\nAnn\r\nJones\r\nbull.ans\r\ntop.asc\r\n3\r\n");
  Screen screen(run.screen, false);
  const char* const rows[] = {
      "Name of CFG. File? door.cfg",
      "Enter DROPFILE path and filename? DORINFO1.DEF",
      "BBS Name? The Velvet BBS",
      "Sysop First Name? Ann",
      "Sysop Last Name? Jones",
      "Path & Filename for Ansi Bulletin?",
      "Path & Filename for Asci Bulletin? top.asc",
      "Challenges/Day (2 or 3 rec.)? 3",
  };
  for (int row = 0; row < 8; ++row) EXPECT_EQ(screen.row(row), rows[row]);
  EXPECT_EQ(screen.bells(), 1);  // Up
  EXPECT_EQ(screen.cursor_row(), 8);
  EXPECT_EQ(screen.cursor_column(), 0);
}

// Ctrl+C and Ctrl+Break end the dialogue alike: "*Break*" behind the typed
// text, keys typed after it dropped, the pause for a key, which a lone
// modifier does not end but a cursor key does, and no file written.
TEST(KeyEvents, CtrlCAndCtrlBreakEndTheDialogue) {
  const std::pair<const char*, ConsoleKeyEvent> breaks[] = {
      {"Ctrl+C", {true, 1, 'C', 3, kCtrl}},
      {"Ctrl+Break", {true, 1, vk::kCancel, 0, kCtrl | kGrey}},
  };
  for (const auto& [what, key] : breaks) {
    SCOPED_TRACE(what);
    ScratchDirectory directory;
    Typing dialogue;
    dialogue.text(u"felt.cfg").enter().text(u"abc").event(key).text(u"typed ahead");
    Typing pause;
    pause.key_with(vk::kShift, kShift).grey(vk::kDown);
    Typing later;
    later.text(u"q");
    DialogueRun run = run_feltconf({dialogue.events, pause.events, later.events});
    EXPECT_EQ(run.status, kExitBreak);
    EXPECT_TRUE(directory.names().empty());
    const std::string end = "*Break*\r\nHit any key to return to system\r\n";
    ASSERT_GE(run.screen.size(), end.size());
    EXPECT_EQ(run.screen.substr(run.screen.size() - end.size()), end);
    Screen screen(run.screen, false);
    EXPECT_EQ(screen.row(0), "Name of CFG. File? felt.cfg");
    EXPECT_EQ(screen.row(1), "Enter DROPFILE path and filename? abc*Break*");
    EXPECT_EQ(screen.row(2), "Hit any key to return to system");
    EXPECT_EQ(run.events_left, 3u) << "the release of Down and the q after it are not taken";
  }
}

}  // namespace
}  // namespace felt
