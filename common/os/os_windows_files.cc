// The operating-system layer on Windows: Win32 calls behind the interface of
// os.h. Files are opened with CreateFileW and handed to the C run-time as
// descriptors, so that the layer keeps its `int fd`; every transfer goes to
// the handle itself. Windows error codes become the errno values that the
// channel code maps, so no module above this one names the platform.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "common/chars/capitals.h"
#include "common/os/key_event.h"
#include "common/os/os.h"
#include "common/os/windows_errors.h"

namespace felt::os {

const char* const kNullDevicePath = "NUL";
// Beyond kErrorNotReady, and no errno of the C run-time.
const int kErrorQuotaExceeded = 0x10001;

namespace {

System g_real_system;
System* g_current = &g_real_system;

// A console whose mode the program changed, as it was before. Read by the
// console control handler, which runs on a thread of its own, so kept in
// plain globals, an entry filled in before it is counted.
struct SavedConsole {
  int fd;
  HANDLE handle;
  DWORD mode;
  volatile LONG held;
};
constexpr int kMaxSavedConsoles = 8;
SavedConsole g_saved_consoles[kMaxSavedConsoles];
volatile LONG g_saved_count = 0;

// The code pages found at start-up, put back at every exit; 0 while unchanged.
volatile UINT g_saved_output_code_page = 0;
volatile UINT g_saved_input_code_page = 0;

volatile LONG g_break_requested = 0;
volatile LONG g_ignore_interrupts = 0;
volatile LONG g_catch_breaks = 0;
int g_watched_columns = -1;

char g_restore_text[64];
volatile LONG g_restore_text_length = 0;

// Windows error codes become the errno values whose failures they stand for.
int errno_of(DWORD code) { return windows_errors::errno_of(code); }
static_assert(windows_errors::kFileNotFound == ERROR_FILE_NOT_FOUND &&
              windows_errors::kPathNotFound == ERROR_PATH_NOT_FOUND &&
              windows_errors::kTooManyOpenFiles == ERROR_TOO_MANY_OPEN_FILES &&
              windows_errors::kAccessDenied == ERROR_ACCESS_DENIED &&
              windows_errors::kWriteProtect == ERROR_WRITE_PROTECT &&
              windows_errors::kNotReady == ERROR_NOT_READY &&
              windows_errors::kSharingViolation == ERROR_SHARING_VIOLATION &&
              windows_errors::kLockViolation == ERROR_LOCK_VIOLATION &&
              windows_errors::kHandleEndOfFile == ERROR_HANDLE_EOF &&
              windows_errors::kHandleDiskFull == ERROR_HANDLE_DISK_FULL &&
              windows_errors::kBrokenPipe == ERROR_BROKEN_PIPE &&
              windows_errors::kDiskFull == ERROR_DISK_FULL &&
              windows_errors::kDirectoryName == ERROR_DIRECTORY);

int negated_last_error() { return -errno_of(::GetLastError()); }

std::wstring wide(const std::string& text) {
  if (text.empty()) return {};
  int length =
      ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                        length);
  return result;
}

std::string narrow(const wchar_t* text) {
  int length = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return {};
  std::string result(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), length, nullptr, nullptr);
  result.pop_back();  // the terminating zero
  return result;
}

// "Z:/BBS/FELT/BULL.ANS" -> "Z:\BBS\FELT\BULL.ANS"; the null device's name
// stays as it is.
std::wstring windows_path(const std::string& host) {
  std::wstring path = wide(host);
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

// "z:\BBS\FELT\" -> "Z:/BBS/FELT"; a drive's root keeps its slash: "Z:/".
// The letter in capitals, as the drive map spells every root.
std::string host_path_of(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  bool lettered = path.size() >= 3 && path[1] == ':';
  if (lettered) path[0] = to_capital(path[0]);
  std::size_t keep = lettered ? 3 : 1;
  while (path.size() > keep && path.back() == '/') path.pop_back();
  return path;
}

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

int open_file(const std::string& path, DWORD access, DWORD disposition) {
  HANDLE handle = ::CreateFileW(windows_path(path).c_str(), access, FILE_SHARE_READ, nullptr,
                                disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return negated_last_error();
  int flags = (access == GENERIC_READ ? _O_RDONLY : _O_WRONLY) | _O_BINARY;
  int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
  if (fd < 0) {
    ::CloseHandle(handle);
    return -EMFILE;
  }
  return fd;
}

void restore_saved_modes() {
  LONG length = g_restore_text_length;
  if (length > 0) {
    g_restore_text_length = 0;
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), g_restore_text, static_cast<DWORD>(length),
                &written, nullptr);
  }
  for (LONG i = g_saved_count - 1; i >= 0; --i) {
    SavedConsole& saved = g_saved_consoles[i];
    if (saved.held) {
      ::SetConsoleMode(saved.handle, saved.mode);
      saved.held = 0;
    }
  }
  g_saved_count = 0;
  if (UINT page = g_saved_output_code_page) {
    ::SetConsoleOutputCP(page);
    g_saved_output_code_page = 0;
  }
  if (UINT page = g_saved_input_code_page) {
    ::SetConsoleCP(page);
    g_saved_input_code_page = 0;
  }
}

int saved_console_of(int fd) {
  for (LONG i = 0; i < g_saved_count; ++i) {
    if (g_saved_consoles[i].held && g_saved_consoles[i].fd == fd) return static_cast<int>(i);
  }
  return -1;
}

void drop_saved_mode(int index) {
  g_saved_consoles[index].held = 0;
  LONG count = g_saved_count;
  while (count > 0 && !g_saved_consoles[count - 1].held) --count;
  g_saved_count = count;
}

// Sets the console mode of `fd` to what `change` makes of the current one,
// saving the current one first unless it is saved already; tries `fallback`
// when a console refuses `change` (one older than virtual terminal support).
int switch_mode(int fd, DWORD (*change)(DWORD), DWORD (*fallback)(DWORD)) {
  HANDLE handle = handle_of(fd);
  DWORD mode = 0;
  if (!::GetConsoleMode(handle, &mode)) return negated_last_error();
  int index = saved_console_of(fd);
  bool saved_here = index < 0;
  if (saved_here) {
    LONG count = g_saved_count;
    if (count == kMaxSavedConsoles) return -ENOMEM;
    g_saved_consoles[count] = {fd, handle, mode, 1};
    g_saved_count = count + 1;
    index = static_cast<int>(count);
  }
  if (::SetConsoleMode(handle, change(mode)) ||
      (fallback != nullptr && ::SetConsoleMode(handle, fallback(mode)))) {
    return 0;
  }
  int error = negated_last_error();
  if (saved_here) drop_saved_mode(index);
  return error;
}

BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      if (g_catch_breaks) {
        g_break_requested = 1;
        return TRUE;
      }
      if (g_ignore_interrupts) return TRUE;
      restore_saved_modes();
      return FALSE;
    default:  // the window closes, the user logs off, the system shuts down
      restore_saved_modes();
      return FALSE;
  }
}

void install_console_handler() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  ::SetConsoleCtrlHandler(on_console_event, TRUE);
  std::atexit(restore_saved_modes);
}

LONG WINAPI on_crash(EXCEPTION_POINTERS*) {
  restore_saved_modes();
  return EXCEPTION_CONTINUE_SEARCH;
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

}  // namespace

int System::open_for_reading(const std::string& path) {
  return open_file(path, GENERIC_READ, OPEN_EXISTING);
}

int System::open_for_writing(const std::string& path) {
  return open_file(path, GENERIC_WRITE, OPEN_EXISTING);
}

int System::create_file(const std::string& path) {
  return open_file(path, GENERIC_WRITE, CREATE_NEW);
}

int System::open_or_create(const std::string& path) {
  return open_file(path, GENERIC_WRITE, OPEN_ALWAYS);
}

long System::read(int fd, void* buffer, std::size_t count) {
  DWORD wanted = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
  DWORD got = 0;
  if (::ReadFile(handle_of(fd), buffer, wanted, &got, nullptr)) return static_cast<long>(got);
  DWORD code = ::GetLastError();
  // A pipe whose writer is gone has simply ended.
  if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return 0;
  return -errno_of(code);
}

long System::write(int fd, const void* buffer, std::size_t count) {
  DWORD offered = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
  DWORD written = 0;
  if (!::WriteFile(handle_of(fd), buffer, offered, &written, nullptr)) return negated_last_error();
  return static_cast<long>(written);
}

int System::truncate(int fd) {
  HANDLE handle = handle_of(fd);
  LARGE_INTEGER start{};
  if (!::SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle)) {
    return negated_last_error();
  }
  return 0;
}

int System::close(int fd) {
  HANDLE handle = handle_of(fd);
  if (handle == INVALID_HANDLE_VALUE) return -EBADF;
  // The run-time's descriptor goes first; closing it closes the handle, whose
  // refusal the run-time keeps in _doserrno.
  _doserrno = 0;
  if (::_close(fd) == 0) return 0;
  return _doserrno != 0 ? -errno_of(_doserrno) : -EBADF;
}

int System::kind_of(int fd, FileKind& kind) {
  HANDLE handle = handle_of(fd);
  if (handle == INVALID_HANDLE_VALUE) return -EBADF;
  switch (::GetFileType(handle)) {
    case FILE_TYPE_DISK: {
      BY_HANDLE_FILE_INFORMATION info{};
      if (!::GetFileInformationByHandle(handle, &info)) return negated_last_error();
      kind = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? FileKind::kDirectory
                                                              : FileKind::kRegular;
      return 0;
    }
    case FILE_TYPE_CHAR:
      kind = FileKind::kCharDevice;
      return 0;
    default:
      kind = FileKind::kOther;
      return 0;
  }
}

int System::kind_of_path(const std::string& path, FileKind& kind) {
  DWORD attributes = ::GetFileAttributesW(windows_path(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return negated_last_error();
  kind = attributes & FILE_ATTRIBUTE_DIRECTORY ? FileKind::kDirectory : FileKind::kRegular;
  return 0;
}

int System::list_directory(const std::string& path, std::vector<std::string>& names) {
  std::wstring pattern = windows_path(path);
  if (!pattern.empty() && pattern.back() != L'\\') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
  names.clear();
  if (search == INVALID_HANDLE_VALUE) {
    // An empty directory (a drive's root has no "." entry) lists nothing.
    return ::GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : negated_last_error();
  }
  do {
    std::string name = narrow(found.cFileName);
    if (name != "." && name != "..") names.push_back(std::move(name));
  } while (::FindNextFileW(search, &found));
  DWORD code = ::GetLastError();
  ::FindClose(search);
  return code == ERROR_NO_MORE_FILES ? 0 : -errno_of(code);
}

// "Z:\BBS\FELT" -> "Z:/BBS/FELT".
int System::working_directory(std::string& path) {
  wchar_t buffer[MAX_PATH];
  DWORD length = ::GetCurrentDirectoryW(MAX_PATH, buffer);
  if (length == 0) return negated_last_error();
  if (length >= MAX_PATH) return -ENAMETOOLONG;
  path = host_path_of(narrow(buffer));
  return 0;
}

bool System::environment_variable(const std::string& name, std::string& value) {
  std::wstring wide_name = wide(name);
  DWORD length = ::GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (length == 0) return false;
  std::wstring buffer(length, L'\0');
  length = ::GetEnvironmentVariableW(wide_name.c_str(), buffer.data(), length);
  buffer.resize(length);
  value = narrow(buffer.c_str());
  return true;
}

// "D:" alone names the current directory that Windows keeps for drive D:.
int System::system_drive(char letter, std::string& root, std::string& current) {
  const wchar_t root_name[] = {static_cast<wchar_t>(letter), L':', L'\\', L'\0'};
  UINT type = ::GetDriveTypeW(root_name);
  if (type == DRIVE_NO_ROOT_DIR || type == DRIVE_UNKNOWN) return -ENODEV;
  const wchar_t drive[] = {static_cast<wchar_t>(letter), L':', L'\0'};
  wchar_t buffer[MAX_PATH];
  DWORD length = ::GetFullPathNameW(drive, MAX_PATH, buffer, nullptr);
  if (length == 0) return negated_last_error();
  if (length >= MAX_PATH) return -ENAMETOOLONG;
  root = std::string(1, letter) + ":/";
  current = host_path_of(narrow(buffer));
  return 0;
}

// "D:\GAMES\" and "d:/games" name directories; "D:", "GAMES" and "\GAMES"
// lean on a current directory and name none.
std::string host_directory(std::string_view value) {
  if (value.size() < 3 || value[1] != ':' || (value[2] != '\\' && value[2] != '/')) return "";
  if (to_capital(value[0]) < 'A' || to_capital(value[0]) > 'Z') return "";
  return host_path_of(std::string(value));
}

bool System::is_terminal(int fd) { return is_console(handle_of(fd)); }

int System::terminal_columns(int fd) {
  SMALL_RECT window{};
  return window_of(fd, window) ? window.Right - window.Left + 1 : 0;
}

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

void System::leave_raw_mode(int fd) {
  int index = saved_console_of(fd);
  if (index < 0) return;
  ::SetConsoleMode(g_saved_consoles[index].handle, g_saved_consoles[index].mode);
  drop_saved_mode(index);
}

void System::restore_terminal() { restore_saved_modes(); }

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
    if (g_break_requested) return false;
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

LocalDate System::local_date() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay};
}

System& current_system() { return *g_current; }

System* use_system(System* system) {
  System* previous = g_current;
  g_current = system != nullptr ? system : &g_real_system;
  return previous;
}

void refuse_error_dialogs() { ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX); }

void fill_closed_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::_get_osfhandle(fd) >= 0) continue;
    int opened = ::_open(kNullDevicePath, _O_RDWR | _O_BINARY);
    if (opened >= 0 && opened != fd) {
      ::_dup2(opened, fd);
      ::_close(opened);
    }
  }
}

std::string error_text(int error) {
  if (error == kErrorNotReady) return "the drive is not ready";
  if (error == kErrorQuotaExceeded) return "disk quota exceeded";
  std::string text = std::strerror(error);
  // "Permission denied" -> "permission denied"; an acronym keeps its capitals.
  if (text.size() >= 2 && to_small(text[1]) == text[1]) text[0] = to_small(text[0]);
  return text;
}

void write_standard_error(std::string_view bytes) {
  HANDLE handle = ::GetStdHandle(STD_ERROR_HANDLE);
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    DWORD offered = static_cast<DWORD>(bytes.size() - done);
    if (!::WriteFile(handle, bytes.data() + done, offered, &written, nullptr) || written == 0) {
      return;
    }
    done += written;
  }
}

// The console shows and gives code page 437 itself; the code pages it had
// are put back at every exit.
bool locale_uses_utf8() {
  install_console_handler();
  if (is_console(::GetStdHandle(STD_OUTPUT_HANDLE)) && g_saved_output_code_page == 0) {
    UINT page = ::GetConsoleOutputCP();
    if (page != 437 && ::SetConsoleOutputCP(437)) g_saved_output_code_page = page;
    switch_mode(
        kStdout,
        [](DWORD mode) -> DWORD {
          return mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
        },
        nullptr);
  }
  if (is_console(::GetStdHandle(STD_INPUT_HANDLE)) && g_saved_input_code_page == 0) {
    UINT page = ::GetConsoleCP();
    if (page != 437 && ::SetConsoleCP(437)) g_saved_input_code_page = page;
  }
  return false;
}

// Ctrl+C and Ctrl+Break reach the programs as console events, not signals.
void ignore_interrupt_signals() {
  install_console_handler();
  g_ignore_interrupts = 1;
}

// A write to a closed pipe is refused with an error; no signal to ignore.
void ignore_pipe_and_file_size_signals() {}

void catch_break_signals() {
  install_console_handler();
  g_catch_breaks = 1;
}

bool break_requested() { return g_break_requested != 0; }

void clear_break_request() { g_break_requested = 0; }

void restore_terminal_on_fatal_signals() { install_console_handler(); }

// A console that closes, a user who logs off and a shutdown end the program
// through the console's control handler, not through a signal that could
// wait: nothing is held, and nothing arrives.
void hold_termination_signals() {}

int release_termination_signals() { return 0; }

void forget_termination_signal() {}

std::string_view signal_name(int) { return "a signal"; }

// The console has no stop and continue.
void restore_terminal_while_stopped() {}

bool continued_after_stop() { return false; }

void restore_terminal_on_crash_signals() {
  install_console_handler();
  ::SetUnhandledExceptionFilter(on_crash);
}

void set_terminal_restore_text(std::string_view bytes) {
  g_restore_text_length = 0;
  std::size_t length =
      bytes.size() < sizeof g_restore_text ? bytes.size() : sizeof g_restore_text - 1;
  bytes.copy(g_restore_text, length);
  g_restore_text_length = static_cast<LONG>(length);
}

// The console sends no signal when its window changes size: the width is
// compared with the one last seen instead.
void watch_window_size() { g_watched_columns = g_real_system.terminal_columns(kStdout); }

bool window_size_changed() {
  if (g_watched_columns < 0) return false;
  int columns = g_real_system.terminal_columns(kStdout);
  if (columns == g_watched_columns) return false;
  g_watched_columns = columns;
  return true;
}

}  // namespace felt::os
