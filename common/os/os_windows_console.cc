// The Windows layer's consoles: their modes and the table of those it
// changed, the code pages, putting them back, keys as key events, waiting
// for input, the window's size, and drawing on the console through its
// calls (console_drawing.h).
#include <windows.h>

#include <cerrno>
#include <string_view>

#include "common/os/changed_terminals.h"
#include "common/os/console_drawing.h"
#include "common/os/key_event.h"
#include "common/os/os.h"
#include "common/os/os_windows_internal.h"

namespace felt::os {

namespace {

using windows::handle_of;
using windows::negated_last_error;

// What a console's entry keeps: its mode as found, put back at every exit.
struct SavedConsole {
  HANDLE handle;
  DWORD mode;
};
constinit ChangedTerminals<SavedConsole> g_changed_consoles;

// The code pages found at start-up, put back at every exit; 0 while
// unchanged. One each for the whole console, beside the table: each is
// saved before it is changed, as the table's entries are.
volatile UINT g_saved_output_code_page = 0;
volatile UINT g_saved_input_code_page = 0;

int g_watched_columns = -1;

char g_restore_text[64];
volatile LONG g_restore_text_length = 0;

void put_back(int, const SavedConsole& saved) { ::SetConsoleMode(saved.handle, saved.mode); }

// Sets the console mode of `fd` to what `change` makes of the current one,
// saving the current one first unless it is saved already; tries `fallback`
// when a console refuses `change` (one older than virtual terminal support).
int switch_mode(int fd, DWORD (*change)(DWORD), DWORD (*fallback)(DWORD)) {
  HANDLE handle = handle_of(fd);
  DWORD mode = 0;
  if (!::GetConsoleMode(handle, &mode)) return negated_last_error();
  return g_changed_consoles.change(fd, {handle, mode}, [&] {
    if (::SetConsoleMode(handle, change(mode)) ||
        (fallback != nullptr && ::SetConsoleMode(handle, fallback(mode)))) {
      return 0;
    }
    return negated_last_error();
  });
}

// Switches the console's code page to 437 by `set` unless `get` gives 437
// already. The page found is held in `saved` before the switch, and
// forgotten when the switch is refused.
void switch_code_page(UINT(WINAPI* get)(), BOOL(WINAPI* set)(UINT), volatile UINT& saved) {
  UINT page = get();
  if (page == 437) return;
  saved = page;
  if (!set(437)) saved = 0;
}

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return ::GetConsoleMode(handle, &mode) != 0;
}

bool window_of(int fd, SMALL_RECT& window) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(handle_of(fd), &info)) return false;
  window = info.srWindow;
  return true;
}

int columns_of(int fd) {
  SMALL_RECT window{};
  return window_of(fd, window) ? window.Right - window.Left + 1 : 0;
}

// True when a key event waits in the console's input; events of other
// kinds (the mouse, the focus, the window's size) are taken out first.
bool key_waiting(HANDLE handle) {
  for (;;) {
    INPUT_RECORD record;
    DWORD count = 0;
    if (!::PeekConsoleInputW(handle, &record, 1, &count) || count == 0) return false;
    if (record.EventType == KEY_EVENT) return true;
    ::ReadConsoleInputW(handle, &record, 1, &count);
  }
}

// The console drawing's calls on a real console's screen buffer.
class ScreenBuffer : public ConsoleCells {
 public:
  explicit ScreenBuffer(HANDLE handle) : handle_(handle) {
    ::GetConsoleScreenBufferInfo(handle_, &info_);
  }
  int width() override { return info_.dwSize.X; }
  int height() override { return info_.dwSize.Y; }
  int window_top() override { return info_.srWindow.Top; }
  ConsoleCell cursor() override {
    CONSOLE_SCREEN_BUFFER_INFO now{};
    ::GetConsoleScreenBufferInfo(handle_, &now);
    return {now.dwCursorPosition.Y, now.dwCursorPosition.X};
  }
  void place_cursor(ConsoleCell at) override {
    ::SetConsoleCursorPosition(handle_,
                               COORD{static_cast<SHORT>(at.column), static_cast<SHORT>(at.row)});
  }
  void write(std::string_view bytes, bool wrap) override {
    DWORD mode = 0;
    bool unwrapped = !wrap && ::GetConsoleMode(handle_, &mode) &&
                     ::SetConsoleMode(handle_, mode & ~ENABLE_WRAP_AT_EOL_OUTPUT);
    DWORD written = 0;
    ::WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    if (unwrapped) ::SetConsoleMode(handle_, mode);
  }
  void erase(ConsoleCell from, int count) override {
    CONSOLE_SCREEN_BUFFER_INFO now{};
    ::GetConsoleScreenBufferInfo(handle_, &now);
    COORD at{static_cast<SHORT>(from.column), static_cast<SHORT>(from.row)};
    DWORD done = 0;
    ::FillConsoleOutputCharacterA(handle_, ' ', static_cast<DWORD>(count), at, &done);
    ::FillConsoleOutputAttribute(handle_, now.wAttributes, static_cast<DWORD>(count), at, &done);
  }

 private:
  HANDLE handle_;
  CONSOLE_SCREEN_BUFFER_INFO info_{};
};

ConsoleDrawing g_drawing;

}  // namespace

namespace windows {

bool is_console_output(HANDLE handle) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  return ::GetConsoleScreenBufferInfo(handle, &info) != 0;
}

long write_console(HANDLE handle, const void* buffer, std::size_t count) {
  ScreenBuffer screen(handle);
  g_drawing.draw(screen, std::string_view(static_cast<const char*>(buffer), count));
  return static_cast<long>(count);
}

void restore_consoles() {
  LONG length = g_restore_text_length;
  if (length > 0) {
    g_restore_text_length = 0;
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), g_restore_text, static_cast<DWORD>(length),
                &written, nullptr);
  }
  g_changed_consoles.restore(put_back);
  if (UINT page = g_saved_output_code_page) {
    ::SetConsoleOutputCP(page);
    g_saved_output_code_page = 0;
  }
  if (UINT page = g_saved_input_code_page) {
    ::SetConsoleCP(page);
    g_saved_input_code_page = 0;
  }
}

}  // namespace windows

bool System::is_terminal(int fd) { return is_console(handle_of(fd)); }

int System::terminal_columns(int fd) { return columns_of(fd); }

int System::terminal_rows(int fd) {
  SMALL_RECT window{};
  return window_of(fd, window) ? window.Bottom - window.Top + 1 : 0;
}

// Keys as key events, unechoed, Ctrl+C among them; Ctrl+Break still comes
// to the control handler. Virtual terminal input would turn the keys into
// escape sequences, one event per byte, so it is switched off.
int System::enter_raw_mode(int fd) {
  return switch_mode(
      fd,
      [](DWORD mode) -> DWORD {
        return mode & ~(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT |
                        ENABLE_VIRTUAL_TERMINAL_INPUT);
      },
      nullptr);
}

// Escape sequences are obeyed, and a line feed only moves down a line.
int System::enter_raw_output_mode(int fd) {
  return switch_mode(
      fd,
      [](DWORD mode) -> DWORD {
        return mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING |
               DISABLE_NEWLINE_AUTO_RETURN;
      },
      nullptr);
}

void System::leave_raw_mode(int fd) { g_changed_consoles.restore(fd, put_back); }

void System::restore_terminal() { windows::restore_consoles(); }

void System::discard_typed_ahead(int fd) {
  HANDLE handle = handle_of(fd);
  if (is_console(handle)) ::FlushConsoleInputBuffer(handle);
}

bool System::wait_for_input(int fd, int milliseconds) {
  HANDLE handle = handle_of(fd);
  if (!is_console(handle)) {
    if (::GetFileType(handle) != FILE_TYPE_PIPE) return true;  // a file never waits
    DWORD start = ::GetTickCount();
    for (;;) {
      DWORD available = 0;
      if (!::PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr)) return true;
      if (available > 0) return true;
      if (milliseconds >= 0 && ::GetTickCount() - start >= static_cast<DWORD>(milliseconds)) {
        return false;
      }
      ::Sleep(10);
    }
  }
  // In short slices, so that a break from the console's control handler is
  // seen while nothing is typed.
  DWORD start = ::GetTickCount();
  for (;;) {
    if (key_waiting(handle)) return true;
    if (break_requested()) return false;
    DWORD waited = ::GetTickCount() - start;
    if (milliseconds >= 0 && waited >= static_cast<DWORD>(milliseconds)) return false;
    DWORD slice = 50;
    if (milliseconds >= 0 && static_cast<DWORD>(milliseconds) - waited < slice) {
      slice = static_cast<DWORD>(milliseconds) - waited;
    }
    ::WaitForSingleObject(handle, slice);
  }
}

bool System::reads_key_events(int fd) { return is_console(handle_of(fd)); }

int System::read_key_event(int fd, ConsoleKeyEvent& event) {
  HANDLE handle = handle_of(fd);
  for (;;) {
    INPUT_RECORD record;
    DWORD count = 0;
    if (!::ReadConsoleInputW(handle, &record, 1, &count)) return negated_last_error();
    if (count == 0 || record.EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    event = {key.bKeyDown != 0, key.wRepeatCount, key.wVirtualKeyCode,
             static_cast<char16_t>(key.uChar.UnicodeChar), key.dwControlKeyState};
    return 0;
  }
}

int System::cursor_column(int fd) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(handle_of(fd), &info)) return negated_last_error();
  return info.dwCursorPosition.X;
}

// A station whose flags cannot be read counts as one that nobody sees: a
// pause that nobody answers would hold a nightly task for ever.
bool System::interactive_window_station() {
  USEROBJECTFLAGS flags{};
  HWINSTA station = ::GetProcessWindowStation();
  return station != nullptr &&
         ::GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr) &&
         (flags.dwFlags & WSF_VISIBLE) != 0;
}

// The console shows and gives code page 437 itself; the code pages it had
// are put back at every exit.
bool locale_uses_utf8() {
  windows::install_console_handler();
  if (is_console(::GetStdHandle(STD_OUTPUT_HANDLE)) && g_saved_output_code_page == 0) {
    switch_code_page(::GetConsoleOutputCP, ::SetConsoleOutputCP, g_saved_output_code_page);
    switch_mode(
        kStdout,
        [](DWORD mode) -> DWORD {
          return mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
        },
        nullptr);
  }
  if (is_console(::GetStdHandle(STD_INPUT_HANDLE)) && g_saved_input_code_page == 0) {
    switch_code_page(::GetConsoleCP, ::SetConsoleCP, g_saved_input_code_page);
  }
  return false;
}

void set_terminal_restore_text(std::string_view bytes) {
  g_restore_text_length = 0;
  std::size_t length =
      bytes.size() < sizeof g_restore_text ? bytes.size() : sizeof g_restore_text - 1;
  bytes.copy(g_restore_text, length);
  g_restore_text_length = static_cast<LONG>(length);
}

// The console sends no signal when its window changes size: the width is
// compared with the one last seen instead (the real console's, whichever
// system a test made current).
void watch_window_size() { g_watched_columns = columns_of(kStdout); }

bool window_size_changed() {
  if (g_watched_columns < 0) return false;
  int columns = columns_of(kStdout);
  if (columns == g_watched_columns) return false;
  g_watched_columns = columns;
  return true;
}

}  // namespace felt::os
