#include "common/console/keyboard.h"

#include <cerrno>
#include <chrono>
#include <deque>
#include <string>

#include "common/console/console.h"
#include "common/console/console_key_event.h"
#include "common/console/cursor_report.h"
#include "common/failures/failures.h"
#include "common/os/os.h"

namespace felt {
namespace {

// How long the rest of a key sequence may take after its ESC: a terminal
// sends a sequence at once, a person cannot type Esc and [ that fast.
constexpr int kSequenceWaitMs = 100;
constexpr std::size_t kReadChunk = 64;

// How long the terminal may take to say where the cursor stands.
constexpr int kCursorAnswerWaitMs = 100;

struct KeyboardState {
  bool started = false;
  bool terminal = false;
  bool utf8 = false;
  bool key_events = false;   // the keys come as a console's key events
  std::string pending;       // bytes read from the terminal, not yet keys
  std::deque<Key> repeated;  // presses of a key held down, not yet taken
  // A cursor-position request not answered yet: its answer, whenever it
  // comes, is taken out of the keys.
  bool answer_expected = false;
  std::optional<int> answered_column;  // from 1
};

KeyboardState g_keyboard;

// Reads what the terminal has; false when it has nothing more to give.
bool read_terminal_bytes() {
  char chunk[kReadChunk];
  long n = os::current_system().read(os::kStdin, chunk, sizeof chunk);
  if (n <= 0) return false;
  g_keyboard.pending.append(chunk, static_cast<std::size_t>(n));
  if (g_keyboard.answer_expected) {
    if (std::optional<CursorReport> report = find_cursor_report(g_keyboard.pending)) {
      g_keyboard.pending.erase(report->start, report->length);
      g_keyboard.answer_expected = false;
      g_keyboard.answered_column = report->column;
    }
  }
  return true;
}

// The first key of the bytes read, once they hold a whole one; nullopt when
// they were only the terminal's late answer about the cursor.
std::optional<Key> take_pending_key() {
  DecodedKey decoded = decode_key(g_keyboard.pending, g_keyboard.utf8, true);
  if (decoded.used == 0) {
    // The start of a sequence, or a lone Esc: the rest, if any, is already
    // on its way.
    os::System& system = os::current_system();
    while (system.wait_for_input(os::kStdin, kSequenceWaitMs) && read_terminal_bytes()) {
      if (g_keyboard.pending.empty()) return std::nullopt;
      decoded = decode_key(g_keyboard.pending, g_keyboard.utf8, true);
      if (decoded.used != 0) break;
    }
    if (decoded.used == 0) decoded = decode_key(g_keyboard.pending, g_keyboard.utf8, false);
  }
  g_keyboard.pending.erase(0, decoded.used);
  return decoded.key;
}

// A break signal (a hang-up among them) is looked at before every wait and
// after every wait it cut short, so it ends the dialogue wherever it comes.
std::optional<Key> next_terminal_key(int milliseconds) {
  os::System& system = os::current_system();
  for (;;) {
    if (!g_keyboard.pending.empty()) {
      if (std::optional<Key> key = take_pending_key()) return key;
      continue;
    }
    if (os::break_requested()) return Key{KeyCode::kBreak};
    if (!system.wait_for_input(os::kStdin, milliseconds)) {
      if (os::break_requested()) continue;
      return std::nullopt;
    }
    if (!read_terminal_bytes() && !os::break_requested()) return Key{KeyCode::kInputEnded};
  }
}

// The same from a console that gives key events: a key held down stands
// for as many presses as the event counts.
std::optional<Key> next_event_key(int milliseconds) {
  os::System& system = os::current_system();
  for (;;) {
    if (!g_keyboard.repeated.empty()) {
      Key key = g_keyboard.repeated.front();
      g_keyboard.repeated.pop_front();
      return key;
    }
    if (os::break_requested()) return Key{KeyCode::kBreak};
    if (!system.wait_for_input(os::kStdin, milliseconds)) {
      if (os::break_requested()) continue;
      return std::nullopt;
    }
    ConsoleKeyEvent event;
    if (system.read_key_event(os::kStdin, event) < 0) {
      if (os::break_requested()) continue;
      return Key{KeyCode::kInputEnded};
    }
    if (std::optional<Key> key = key_of_event(event)) {
      std::size_t more = event.repeat_count > 1 ? event.repeat_count - 1U : 0U;
      g_keyboard.repeated.insert(g_keyboard.repeated.end(), more, *key);
      return key;
    }
  }
}

Key next_redirected_key() {
  if (os::break_requested()) return {KeyCode::kBreak};
  std::uint8_t byte = 0;
  long n = os::current_system().read(os::kStdin, &byte, 1);
  if (n == 1) return key_for_byte(byte);
  if (os::break_requested()) return {KeyCode::kBreak};
  if (n == 0) return {KeyCode::kInputEnded};
  raise_failure(kDeviceIoError);
}

}  // namespace

void keyboard_start() {
  if (g_keyboard.started) return;
  os::System& system = os::current_system();
  g_keyboard.started = true;
  g_keyboard.terminal = system.is_terminal(os::kStdin);
  g_keyboard.key_events = g_keyboard.terminal && system.reads_key_events(os::kStdin);
  if (g_keyboard.terminal) {
    g_keyboard.utf8 = os::locale_uses_utf8();
    os::restore_terminal_on_crash_signals();
    // Raw mode stays on for the rest of the run, so that keys typed between
    // two questions are neither echoed nor lost.
    system.enter_raw_mode(os::kStdin);
    os::restore_terminal_while_stopped();
    // The dialogue draws from where the cursor stands, which need not be
    // the start of a row; without an answer it takes the start.
    if (std::optional<int> column = ask_cursor_column()) console_set_column(*column);
  }
}

std::optional<int> ask_cursor_column() {
  os::System& system = os::current_system();
  if (!g_keyboard.terminal || !system.is_terminal(os::kStdout)) return std::nullopt;
  // A console that tells it without being asked is not asked.
  if (int column = system.cursor_column(os::kStdout); column >= 0) return column;
  if (system.write(os::kStdout, kCursorRequest.data(), kCursorRequest.size()) !=
      static_cast<long>(kCursorRequest.size())) {
    return std::nullopt;
  }
  g_keyboard.answer_expected = true;
  g_keyboard.answered_column.reset();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCursorAnswerWaitMs);
  while (!g_keyboard.answered_column) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    // A wait cut short by a signal is taken up again until the time is out.
    if (system.wait_for_input(os::kStdin, static_cast<int>(left.count())) &&
        !read_terminal_bytes()) {
      return std::nullopt;
    }
  }
  return *g_keyboard.answered_column - 1;
}

std::optional<Key> next_key(int milliseconds) {
  keyboard_start();
  if (g_keyboard.key_events) return next_event_key(milliseconds);
  if (g_keyboard.terminal) return next_terminal_key(milliseconds);
  return next_redirected_key();
}

void discard_typed_ahead() {
  g_keyboard.pending.clear();
  g_keyboard.repeated.clear();
  if (g_keyboard.terminal) os::current_system().discard_typed_ahead(os::kStdin);
}

void keyboard_reset() { g_keyboard = KeyboardState{}; }

}  // namespace felt
