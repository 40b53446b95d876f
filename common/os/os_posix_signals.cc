#include <dirent.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "common/chars/capitals.h"
#include "common/os/os.h"

namespace felt::os {

const char* const kNullDevicePath = "/dev/null";
const int kErrorQuotaExceeded = EDQUOT;

namespace {

System g_real_system;
System* g_current = &g_real_system;

// The modes of every terminal the program changed, as they were before, in
// the order they were changed; read by signal handlers, so kept in plain
// globals. An entry is filled in before it is counted, and counted before
// its terminal is changed, so a handler never restores half an entry and
// never misses a changed terminal.
struct SavedTerminal {
  int fd;
  int restore_action;      // TCSAFLUSH for the keyboard, TCSADRAIN for an output device
  struct termios modes;    // as found: put back at the end and for a stop
  struct termios changed;  // as the program set them: taken up again when continued
  volatile sig_atomic_t held;
};
constexpr int kMaxSavedTerminals = 8;
SavedTerminal g_saved_terminals[kMaxSavedTerminals];
volatile sig_atomic_t g_saved_count = 0;
// Set when the program was continued after a stop, for the dialogue to redraw.
volatile sig_atomic_t g_continued = 0;
volatile sig_atomic_t g_break_requested = 0;
volatile sig_atomic_t g_window_changed = 0;
// Read by signal handlers too: a fixed buffer, and its length set last.
char g_restore_text[64];
volatile sig_atomic_t g_restore_text_length = 0;
// The termination signals that this run holds back (those not blocked
// already when the hold began), and the first one that arrived.
sigset_t g_held_signals;
bool g_holding = false;
int g_termination_signal = 0;

int negated_errno() { return -errno; }

FileKind kind_from_mode(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kRegular;
  if (S_ISDIR(mode)) return FileKind::kDirectory;
  if (S_ISCHR(mode)) return FileKind::kCharDevice;
  return FileKind::kOther;
}

int open_retrying(const std::string& path, int flags, mode_t mode = 0) {
  for (;;) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
    if (errno != EINTR) return negated_errno();
  }
}

// Puts every changed terminal back as it was found, newest first, so that a
// terminal changed twice (the keyboard's terminal also opened as a channel)
// ends as it was found. For a stop the entries stay held, so that
// continuing can change the terminals again.
void put_back_found_modes(bool for_stop) {
  for (int i = g_saved_count - 1; i >= 0; --i) {
    SavedTerminal& saved = g_saved_terminals[i];
    if (saved.held) {
      ::tcsetattr(saved.fd, saved.restore_action, &saved.modes);
      if (!for_stop) saved.held = 0;
    }
  }
  if (!for_stop) g_saved_count = 0;
}

// Undoes what the console set up on the screen, once.
void write_restore_text() {
  if (g_restore_text_length > 0) {
    // write is async-signal-safe; a short or refused write cannot be helped.
    ssize_t ignored = ::write(STDOUT_FILENO, g_restore_text, g_restore_text_length);
    (void)ignored;
    g_restore_text_length = 0;
  }
}

void restore_saved_modes() {
  write_restore_text();
  put_back_found_modes(false);
}

// The held entry for `fd`, or -1.
int saved_terminal_of(int fd) {
  for (int i = 0; i < g_saved_count; ++i) {
    if (g_saved_terminals[i].held && g_saved_terminals[i].fd == fd) return i;
  }
  return -1;
}

// Remembers `modes` as `fd`'s modes to restore; false when no entry is free.
bool hold_saved_modes(int fd, int restore_action, const struct termios& modes,
                      const struct termios& changed) {
  int count = g_saved_count;
  if (count == kMaxSavedTerminals) return false;
  SavedTerminal& saved = g_saved_terminals[count];
  saved.fd = fd;
  saved.restore_action = restore_action;
  saved.modes = modes;
  saved.changed = changed;
  saved.held = 1;
  g_saved_count = count + 1;
  return true;
}

// Forgets entry `index` without restoring it; the count shrinks past
// entries no longer held at its end.
void drop_saved_modes(int index) {
  g_saved_terminals[index].held = 0;
  int count = g_saved_count;
  while (count > 0 && !g_saved_terminals[count - 1].held) --count;
  g_saved_count = count;
}

// Switches `fd` to `raw` (its modes now being `modes`), saving `modes`
// first unless they are saved already. The entry is held before tcsetattr,
// so a signal in between still restores; a refused switch drops it again.
int switch_modes(int fd, int restore_action, const struct termios& modes,
                 const struct termios& raw) {
  int index = saved_terminal_of(fd);
  bool saved_here = index < 0;
  if (saved_here) {
    if (!hold_saved_modes(fd, restore_action, modes, raw)) return -ENOMEM;
    index = g_saved_count - 1;
  } else {
    g_saved_terminals[index].changed = raw;
  }
  if (::tcsetattr(fd, restore_action, &raw) != 0) {
    int error = negated_errno();
    if (saved_here) drop_saved_modes(index);
    return error;
  }
  return 0;
}

void on_break_signal(int) { g_break_requested = 1; }

void on_window_change(int) { g_window_changed = 1; }

void on_fatal_signal(int signal_number) {
  restore_saved_modes();  // tcsetattr is async-signal-safe
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

void set_handler(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a waiting read must wake up
  ::sigaction(signal_number, &action, nullptr);
}

// Raw mode again, after a stop; a continue without a stop does no harm.
void on_continue_signal(int) {
  int saved_errno = errno;
  // Oldest first: the reverse of putting them back.
  for (int i = 0; i < g_saved_count; ++i) {
    SavedTerminal& saved = g_saved_terminals[i];
    if (saved.held) ::tcsetattr(saved.fd, TCSANOW, &saved.changed);
  }
  g_continued = 1;
  errno = saved_errno;
}

// The shell gets its terminal back as it gave it (the screen's set-up
// undone too), then the program stops as it would have without this handler.
void on_stop_signal(int signal_number) {
  int saved_errno = errno;
  write_restore_text();
  put_back_found_modes(true);
  ::signal(signal_number, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::raise(signal_number);
  // Here once continued, or at once when the stop was refused (no shell is
  // left to continue the program): raw mode again either way.
  set_handler(signal_number, on_stop_signal);
  on_continue_signal(SIGCONT);
  errno = saved_errno;
}

}  // namespace

int System::open_for_reading(const std::string& path) { return open_retrying(path, O_RDONLY); }

int System::open_for_writing(const std::string& path) { return open_retrying(path, O_WRONLY); }

int System::create_file(const std::string& path) {
  return open_retrying(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
}

int System::open_or_create(const std::string& path) {
  return open_retrying(path, O_WRONLY | O_CREAT, 0666);
}

long System::read(int fd, void* buffer, std::size_t count) {
  for (;;) {
    ssize_t n = ::read(fd, buffer, count);
    if (n >= 0) return n;
    if (errno != EINTR || g_break_requested) return negated_errno();
  }
}

long System::write(int fd, const void* buffer, std::size_t count) {
  for (;;) {
    ssize_t n = ::write(fd, buffer, count);
    if (n >= 0) return n;
    if (errno != EINTR) return negated_errno();
  }
}

int System::truncate(int fd) {
  for (;;) {
    if (::ftruncate(fd, 0) == 0) return 0;
    if (errno != EINTR) return negated_errno();
  }
}

int System::close(int fd) { return ::close(fd) == 0 ? 0 : negated_errno(); }

int System::kind_of(int fd, FileKind& kind) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return negated_errno();
  kind = kind_from_mode(status.st_mode);
  return 0;
}

int System::kind_of_path(const std::string& path, FileKind& kind) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return negated_errno();
  kind = kind_from_mode(status.st_mode);
  return 0;
}

int System::list_directory(const std::string& path, std::vector<std::string>& names) {
  DIR* directory = ::opendir(path.c_str());
  if (directory == nullptr) return negated_errno();
  names.clear();
  errno = 0;
  while (struct dirent* entry = ::readdir(directory)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  int error = errno;
  ::closedir(directory);
  return error == 0 ? 0 : -error;
}

int System::working_directory(std::string& path) {
  char buffer[4096];
  if (::getcwd(buffer, sizeof buffer) == nullptr) return negated_errno();
  path = buffer;
  return 0;
}

bool System::environment_variable(const std::string& name, std::string& value) {
  const char* found = std::getenv(name.c_str());
  if (found == nullptr) return false;
  value = found;
  return true;
}

// Drive letters are the drive map's alone here.
int System::system_drive(char, std::string&, std::string&) { return -ENODEV; }

std::string host_directory(std::string_view value) {
  if (value.empty() || value.front() != '/') return "";
  while (value.size() > 1 && value.back() == '/') value.remove_suffix(1);
  return std::string(value);
}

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

void System::leave_raw_mode(int fd) {
  int index = saved_terminal_of(fd);
  if (index < 0) return;
  SavedTerminal& saved = g_saved_terminals[index];
  ::tcsetattr(saved.fd, saved.restore_action, &saved.modes);
  drop_saved_modes(index);
}

void System::restore_terminal() { restore_saved_modes(); }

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

LocalDate System::local_date() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

System& current_system() { return *g_current; }

System* use_system(System* system) {
  System* previous = g_current;
  g_current = system != nullptr ? system : &g_real_system;
  return previous;
}

void refuse_error_dialogs() {}

void fill_closed_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is this one, as the lower ones are open.
    int opened = ::open(kNullDevicePath, O_RDWR);
    if (opened >= 0 && opened != fd) ::close(opened);
  }
}

std::string error_text(int error) {
  if (error == kErrorNotReady) return "the drive is not ready";
  char buffer[256];
  // The GNU strerror_r gives its text, which may or may not be `buffer`.
  std::string text = ::strerror_r(error, buffer, sizeof buffer);
  // "Permission denied" -> "permission denied"; an acronym keeps its capitals.
  if (text.size() >= 2 && to_small(text[1]) == text[1]) text[0] = to_small(text[0]);
  return text;
}

void write_standard_error(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(STDERR_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

void ignore_interrupt_signals() {
  ::signal(SIGINT, SIG_IGN);
  ::signal(SIGQUIT, SIG_IGN);
}

void ignore_pipe_and_file_size_signals() {
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

void catch_break_signals() {
  set_handler(SIGINT, on_break_signal);
  set_handler(SIGQUIT, on_break_signal);
  set_handler(SIGHUP, on_break_signal);
}

bool locale_uses_utf8() {
  std::setlocale(LC_CTYPE, "");
  std::string_view codeset = ::nl_langinfo(CODESET);
  bool utf8 = codeset == "UTF-8" || codeset == "utf8";
  std::setlocale(LC_CTYPE, "C");  // the programs' own text handling stays bytewise
  return utf8;
}

void restore_terminal_while_stopped() {
  struct sigaction current {};
  ::sigaction(SIGTSTP, nullptr, &current);
  // A stop that whoever started us ignores stays ignored.
  if (current.sa_handler != SIG_DFL) return;
  set_handler(SIGTSTP, on_stop_signal);
  set_handler(SIGCONT, on_continue_signal);
}

bool continued_after_stop() {
  if (!g_continued) return false;
  g_continued = 0;
  return true;
}

void watch_window_size() {
  struct sigaction action {};
  action.sa_handler = on_window_change;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGWINCH, &action, nullptr);
}

bool window_size_changed() {
  if (!g_window_changed) return false;
  g_window_changed = 0;
  return true;
}

bool break_requested() { return g_break_requested != 0; }

void clear_break_request() { g_break_requested = 0; }

void restore_terminal_on_fatal_signals() {
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    struct sigaction current {};
    ::sigaction(signal_number, nullptr, &current);
    // Leave ignored and already caught signals alone.
    if (current.sa_handler == SIG_DFL) set_handler(signal_number, on_fatal_signal);
  }
}

void hold_termination_signals() {
  if (g_holding) return;
  sigset_t wanted;
  sigset_t blocked;
  sigemptyset(&wanted);
  sigaddset(&wanted, SIGHUP);
  sigaddset(&wanted, SIGTERM);
  ::sigprocmask(SIG_BLOCK, &wanted, &blocked);
  // A signal that whoever started us blocked stays theirs to let through.
  sigemptyset(&g_held_signals);
  for (int signal_number : {SIGHUP, SIGTERM}) {
    if (!sigismember(&blocked, signal_number)) sigaddset(&g_held_signals, signal_number);
  }
  g_holding = true;
}

int release_termination_signals() {
  if (!g_holding) return g_termination_signal;
  sigset_t pending;
  sigemptyset(&pending);
  ::sigpending(&pending);
  for (int signal_number : {SIGHUP, SIGTERM}) {
    if (!sigismember(&g_held_signals, signal_number) || !sigismember(&pending, signal_number)) {
      continue;
    }
    // Taken here, so that unblocking does not deliver it.
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal_number);
    struct timespec no_wait {};
    ::sigtimedwait(&one, nullptr, &no_wait);
    // A blocked signal stays pending even when it is ignored.
    struct sigaction current {};
    ::sigaction(signal_number, nullptr, &current);
    if (current.sa_handler != SIG_IGN && g_termination_signal == 0) {
      g_termination_signal = signal_number;
    }
  }
  ::sigprocmask(SIG_UNBLOCK, &g_held_signals, nullptr);
  g_holding = false;
  return g_termination_signal;
}

void forget_termination_signal() {
  release_termination_signals();
  g_termination_signal = 0;
}

std::string_view signal_name(int signal_number) {
  switch (signal_number) {
    case SIGHUP:
      return "SIGHUP";
    case SIGTERM:
      return "SIGTERM";
    default:
      return "a signal";
  }
}

void restore_terminal_on_crash_signals() {
  for (int signal_number : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
    struct sigaction current {};
    ::sigaction(signal_number, nullptr, &current);
    // Leave a sanitizer's or a debugger's own handler in place.
    if (current.sa_handler == SIG_DFL) set_handler(signal_number, on_fatal_signal);
  }
}

void set_terminal_restore_text(std::string_view bytes) {
  g_restore_text_length = 0;
  std::size_t length =
      bytes.size() < sizeof g_restore_text ? bytes.size() : sizeof g_restore_text - 1;
  bytes.copy(g_restore_text, length);
  g_restore_text_length = static_cast<sig_atomic_t>(length);
}

}  // namespace felt::os
