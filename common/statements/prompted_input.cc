#include "common/statements/prompted_input.h"

#include <optional>

#include "common/console/console.h"
#include "common/console/keyboard.h"
#include "common/console/line_editor.h"
#include "common/console/line_view.h"
#include "common/failures/diagnostic.h"
#include "common/failures/end_requests.h"
#include "common/failures/failures.h"
#include "common/os/os.h"
#include "common/texts/text_value.h"

namespace felt {
namespace {

constexpr std::string_view kRedoText = "Redo from start";
constexpr char kBell = 7;
// How long a wait for a key lasts before the window size and the break
// flag are looked at again, should a signal slip in just before the wait.
constexpr int kKeyWaitMs = 500;

// The function-key line outlives one question, as the screen does.
bool g_key_line_shown = false;

// The typed line on a terminal screen, redrawn in place after every key.
class ScreenLine {
 public:
  explicit ScreenLine(const LineState& state)
      : view_(console_row_filled() ? console_width() : console_column(), console_width(),
              console_shows_utf8()) {
    send(view_.redraw(state));
  }

  void update(const LineState& state, bool key_line_was_shown) {
    std::string out;
    if (state.key_line_shown != key_line_was_shown) out += key_line_bytes(state.key_line_shown);
    out += view_.redraw(state);
    send(out);
  }

  // Lays the line out anew after the window changed size.
  void follow_width(const LineState& state) {
    int width = console_width();
    if (width == view_.width()) return;
    view_.set_width(width);
    std::string out;
    if (state.key_line_shown) out += key_line_bytes(true);
    out += view_.redraw(state);
    send(out);
  }

  void bell() { send(std::string(1, kBell)); }
  void leave(const LineState& state) { send(view_.move_to_end(state)); }

 private:
  std::string key_line_bytes(bool shown) {
    int rows = os::current_system().terminal_rows(os::kStdout);
    if (rows < 2) return "";
    if (!shown) {
      os::set_terminal_restore_text("");
      return hide_key_line(rows);
    }
    // Whatever way the program ends, the scroll region must not outlive it.
    os::set_terminal_restore_text(hide_key_line(rows));
    return show_key_line(rows, view_.width(), view_.rows_below_cursor());
  }

  void send(const std::string& bytes) { console_write_raw(bytes, view_.column()); }

  LineView view_;
};

// While the program was stopped, the shell had the screen: the prompt goes
// on a row of its own (the row the cursor stands on when it is at the start
// of one), and the line is drawn behind it anew.
void draw_again_after_stop(std::string_view prompt) {
  std::optional<int> column = ask_cursor_column();
  if (column == 0) {
    console_set_column(0);
  } else {
    console_line_end();
  }
  console_write_text(prompt);
}

}  // namespace

std::string edit_typed_line(std::string_view prompt) {
  bool held_line_feed = false;
  return edit_typed_line(prompt, held_line_feed);
}

std::string edit_typed_line(std::string_view prompt, bool& held_line_feed) {
  keyboard_start();
  LineState state;
  state.key_line_shown = g_key_line_shown;
  // With standard output redirected nothing is drawn while the line is
  // edited; the line as it stands at the end goes out once, so the output
  // is the same however the line was typed. The bell of every refused key
  // goes out behind it: "abc\a" for a 256th character after 255.
  std::optional<ScreenLine> screen;
  if (console_is_terminal()) screen.emplace(state);
  std::size_t bells_owed = 0;
  // However the line ends (Enter, the break, the end of the input), it
  // stands whole before whatever follows it.
  auto show_end = [&] {
    if (screen) {
      screen->leave(state);
    } else {
      console_write_text(state.line);
      console_write_text(std::string(bells_owed, kBell));
    }
  };
  for (;;) {
    std::optional<Key> key = next_key(kKeyWaitMs);
    if (screen && os::continued_after_stop()) {
      draw_again_after_stop(prompt);
      screen.emplace(state);
      if (state.key_line_shown) screen->update(state, false);
    }
    if (screen) screen->follow_width(state);
    if (!key) continue;
    if (key->code == KeyCode::kInputEnded) {
      show_end();
      raise_failure(kInputPastEndOfFile);
    }
    if (key->code == KeyCode::kLeaveInsert) held_line_feed = true;
    bool key_line_was_shown = state.key_line_shown;
    EditOutcome outcome = edit_step(state, *key);
    g_key_line_shown = state.key_line_shown;
    switch (outcome) {
      case EditOutcome::kGoOn:
        if (screen) screen->update(state, key_line_was_shown);
        break;
      case EditOutcome::kBell:
        if (screen) {
          screen->bell();
        } else {
          ++bells_owed;
        }
        break;
      case EditOutcome::kComplete:
      case EditOutcome::kBreak:
        show_end();
        if (outcome == EditOutcome::kComplete) return state.line;
        // The keys typed after the break are not for anyone.
        discard_typed_ahead();
        throw BreakRequest{};
    }
  }
}

std::string input_ended_detail(int answer_number, bool held_line_feed) {
  std::string detail = "standard input ended inside answer " + std::to_string(answer_number);
  if (held_line_feed) detail += "; answers end with a carriage return, not a line feed";
  return detail;
}

Text prompted_input(std::string_view prompt, int answer_number, CallSite site) {
  note_call_site(site);
  // Raw mode before the prompt shows: switching it discards what was typed
  // in the old mode, so once the question is on the screen no key is lost.
  keyboard_start();
  // A script that ends its answers with line feeds (a here-document) gets
  // them all taken into the first answer; the diagnostic says why.
  bool held_line_feed = false;
  for (;;) {
    std::string shown = std::string(prompt) + "? ";
    console_write_text(shown);
    std::string line;
    try {
      line = edit_typed_line(shown, held_line_feed);
    } catch (const Failure& failure) {
      if (failure.number == kInputPastEndOfFile) {
        set_failure_detail(input_ended_detail(answer_number, held_line_feed));
      }
      throw;
    }
    console_line_end();
    TextValue taken = take_text_value(line);
    if (taken.next == TextValue::Next::kEnd) return taken.value;
    // The line end above and this one leave an empty line before the text.
    console_line_end();
    console_write_text(kRedoText);
    console_line_end();
  }
}

}  // namespace felt
