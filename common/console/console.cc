#include "common/console/console.h"

#include <string>

#include "common/chars/cp437.h"
#include "common/os/os.h"

namespace felt {
namespace {

constexpr int kDefaultWidth = 80;

struct ConsoleState {
  bool terminal = false;
  bool utf8 = false;
  int width = kDefaultWidth;
  int column = 0;
};

ConsoleState g_console;

void send(const std::string& bytes) {
  // Console output is unbuffered: what is written is on its way at once. A
  // refused write has nowhere to be reported, so it is dropped.
  std::size_t done = 0;
  while (done < bytes.size()) {
    long n = os::current_system().write(os::kStdout, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

void refresh_width() {
  if (g_console.terminal && os::window_size_changed()) {
    int columns = os::current_system().terminal_columns(os::kStdout);
    g_console.width = columns > 0 ? columns : kDefaultWidth;
  }
}

}  // namespace

void console_start() {
  os::System& system = os::current_system();
  g_console = ConsoleState{};
  g_console.terminal = system.is_terminal(os::kStdout);
  if (g_console.terminal) {
    g_console.utf8 = os::locale_uses_utf8();
    int columns = system.terminal_columns(os::kStdout);
    g_console.width = columns > 0 ? columns : kDefaultWidth;
    os::watch_window_size();
  }
}

void console_write_text(std::string_view bytes) {
  refresh_width();
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    auto byte = static_cast<std::uint8_t>(c);
    if (!g_console.terminal) {
      out.push_back(c);
      ++g_console.column;
      continue;
    }
    if (byte < 32) {
      out.push_back(c);  // control bytes pass through and take no column
      continue;
    }
    // The terminal itself moves to the next line before a byte that would
    // stand past the last column.
    if (g_console.column >= g_console.width) g_console.column = 0;
    ++g_console.column;
    if (g_console.utf8) {
      append_cp437_as_utf8(byte, out);
    } else {
      out.push_back(c);
    }
  }
  send(out);
}

void console_write_byte(std::uint8_t byte) {
  char c = static_cast<char>(byte);
  console_write_text(std::string_view(&c, 1));
}

void console_line_end() {
  send("\r\n");
  g_console.column = 0;
}

int console_column() {
  return g_console.terminal && g_console.column >= g_console.width ? g_console.width - 1
                                                                   : g_console.column;
}

bool console_row_filled() { return g_console.terminal && g_console.column >= g_console.width; }

int console_width() {
  refresh_width();
  return g_console.width;
}

bool console_is_terminal() { return g_console.terminal; }

bool console_shows_utf8() { return g_console.utf8; }

void console_set_column(int column) { g_console.column = column; }

void console_write_raw(std::string_view bytes, int column) {
  send(std::string(bytes));
  g_console.column = column;
}

}  // namespace felt
