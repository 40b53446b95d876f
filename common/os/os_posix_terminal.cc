// The POSIX layer's terminals: their modes (raw mode, raw output) and the
// table of those it changed, putting them back, typed-ahead keys, waiting
// for input, the window's size, and the locale's character set.
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <string_view>

#include "common/os/changed_terminals.h"
#include "common/os/os.h"
#include "common/os/os_posix_internal.h"

namespace felt::os {

namespace {

using posix::negated_errno;

// What a terminal's entry keeps: its modes as found, put back at the end
// and for a stop, and as the program set them, taken up again when the
// program is continued.
struct SavedModes {
  int restore_action;      // TCSAFLUSH for the keyboard, TCSADRAIN for an output device
  struct termios modes;    // as found
  struct termios changed;  // as the program set them
};
constinit ChangedTerminals<SavedModes> g_changed_terminals;

// Read by signal handlers too: a fixed buffer, and its length set last.
char g_restore_text[64];
volatile sig_atomic_t g_restore_text_length = 0;

// Undoes what the console set up on the screen, once.
void write_restore_text() {
  if (g_restore_text_length > 0) {
    // write is async-signal-safe; a short or refused write cannot be helped.
    ssize_t ignored = ::write(STDOUT_FILENO, g_restore_text, g_restore_text_length);
    (void)ignored;
    g_restore_text_length = 0;
  }
}

void put_back(int fd, const SavedModes& saved) {
  ::tcsetattr(fd, saved.restore_action, &saved.modes);
}

// Switches `fd` to `raw` (its modes now being `modes`), saving `modes`
// first unless they are saved already.
int switch_modes(int fd, int restore_action, const struct termios& modes,
                 const struct termios& raw) {
  // A terminal changed again keeps the modes it was found with; continuing
  // after a stop takes up the newest change.
  if (SavedModes* saved = g_changed_terminals.saved_of(fd)) saved->changed = raw;
  return g_changed_terminals.change(fd, {restore_action, modes, raw}, [&] {
    return ::tcsetattr(fd, restore_action, &raw) == 0 ? 0 : negated_errno();
  });
}

}  // namespace

namespace posix {

void restore_terminals() {
  write_restore_text();
  g_changed_terminals.restore(put_back);
}

void put_back_terminals_for_stop() {
  write_restore_text();
  g_changed_terminals.put_back_for_stop(put_back);
}

void take_up_terminal_changes() {
  g_changed_terminals.take_up(
      [](int fd, const SavedModes& saved) { ::tcsetattr(fd, TCSANOW, &saved.changed); });
}

}  // namespace posix

bool System::is_terminal(int fd) { return ::isatty(fd) == 1; }

int System::terminal_columns(int fd) {
  struct winsize size {};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

int System::terminal_rows(int fd) {
  struct winsize size {};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_row;
}

int System::enter_raw_mode(int fd) {
  struct termios modes {};
  if (::tcgetattr(fd, &modes) != 0) return negated_errno();
  struct termios raw = modes;
  raw.c_iflag &= ~(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  raw.c_oflag &= ~OPOST;
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~(ECHO | ICANON | IEXTEN | ISIG);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return switch_modes(fd, TCSAFLUSH, modes, raw);
}

int System::enter_raw_output_mode(int fd) {
  struct termios modes {};
  if (::tcgetattr(fd, &modes) != 0) return negated_errno();
  struct termios raw = modes;
  raw.c_oflag &= ~OPOST;
  // Drain, not flush: what was written before goes out as it was meant,
  // and no typed-ahead key is thrown away.
  return switch_modes(fd, TCSADRAIN, modes, raw);
}

void System::leave_raw_mode(int fd) { g_changed_terminals.restore(fd, put_back); }

void System::restore_terminal() { posix::restore_terminals(); }

void System::discard_typed_ahead(int fd) { ::tcflush(fd, TCIFLUSH); }

bool System::wait_for_input(int fd, int milliseconds) {
  struct pollfd watched {
    fd, POLLIN, 0
  };
  return ::poll(&watched, 1, milliseconds) > 0;
}

// A terminal sends its keys as bytes, and tells where its cursor stands
// only when asked with an escape sequence.
bool System::reads_key_events(int) { return false; }

int System::read_key_event(int, ConsoleKeyEvent&) { return -ENOSYS; }

int System::cursor_column(int) { return -ENOSYS; }

bool System::interactive_window_station() { return true; }

bool locale_uses_utf8() {
  std::setlocale(LC_CTYPE, "");
  std::string_view codeset = ::nl_langinfo(CODESET);
  bool utf8 = codeset == "UTF-8" || codeset == "utf8";
  std::setlocale(LC_CTYPE, "C");  // the programs' own text handling stays bytewise
  return utf8;
}

void set_terminal_restore_text(std::string_view bytes) {
  g_restore_text_length = 0;
  std::size_t length =
      bytes.size() < sizeof g_restore_text ? bytes.size() : sizeof g_restore_text - 1;
  bytes.copy(g_restore_text, length);
  g_restore_text_length = static_cast<sig_atomic_t>(length);
}

}  // namespace felt::os
