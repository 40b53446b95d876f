// The POSIX layer's signals: the break, the termination signals that end a
// run at once (or after the file written in place), the handlers that put
// the terminal back for a fault and a stop (and raw mode again on a
// continue), and the window's size changing.

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string_view>

#include "common/os/os.h"
#include "common/os/os_posix_internal.h"

namespace felt::os {

volatile sig_atomic_t posix::g_break_requested = 0;
constinit PendingFiles posix::g_pending_files;
constinit EndingLine posix::g_ending_line;

namespace {

using posix::g_break_requested;

// Set when the program was continued after a stop, for the dialogue to redraw.
volatile sig_atomic_t g_continued = 0;
volatile sig_atomic_t g_window_changed = 0;
void on_break_signal(int) { g_break_requested = 1; }

void on_window_change(int) { g_window_changed = 1; }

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
  posix::take_up_terminal_changes();
  g_continued = 1;
  errno = saved_errno;
}

// The shell gets its terminal back as it gave it (the screen's set-up
// undone too), then the program stops as it would have without this handler.
void on_stop_signal(int signal_number) {
  int saved_errno = errno;
  posix::put_back_terminals_for_stop();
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

namespace {

// The signals that end a run at once.
constexpr int kTerminationSignals[] = {SIGHUP,  SIGTERM,   SIGALRM, SIGUSR1,
                                       SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU};
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};

// As whoever started the process left them, looked at once: a signal
// ignored then stays ignored in every run (the tests run many in one
// process, each installing its handlers).
bool g_dispositions_known = false;
bool g_ignored_at_start[NSIG];
bool g_default_at_start[NSIG];

void learn_dispositions() {
  if (g_dispositions_known) return;
  auto learn = [](int signal_number) {
    struct sigaction current {};
    ::sigaction(signal_number, nullptr, &current);
    g_ignored_at_start[signal_number] = current.sa_handler == SIG_IGN;
    g_default_at_start[signal_number] = current.sa_handler == SIG_DFL;
  };
  for (int signal_number : kTerminationSignals) learn(signal_number);
  for (int signal_number : kFaultSignals) learn(signal_number);
  g_dispositions_known = true;
}

// The signals that this run ends on, which a hold blocks.
sigset_t g_ending_signals;
int g_holds = 0;

const char* name_of(int signal_number) {
  switch (signal_number) {
    case SIGHUP:
      return "SIGHUP";
    case SIGTERM:
      return "SIGTERM";
    case SIGALRM:
      return "SIGALRM";
    case SIGUSR1:
      return "SIGUSR1";
    case SIGUSR2:
      return "SIGUSR2";
    case SIGVTALRM:
      return "SIGVTALRM";
    case SIGPROF:
      return "SIGPROF";
    case SIGXCPU:
      return "SIGXCPU";
    default:
      return "a signal";
  }
}

void remove_pending_files() {
  posix::g_pending_files.remove_all([](const char* path) { ::unlink(path); });
}

// Ends the run from the handler, with async-signal-safe calls only:
// unlink, tcsetattr, write and _exit. The line was composed of pieces set
// beforehand.
[[noreturn]] void on_termination_signal(int signal_number) {
  remove_pending_files();
  posix::restore_terminals();
  char line[EndingLine::kLineBytes];
  std::size_t length = posix::g_ending_line.compose(name_of(signal_number), line);
  ssize_t ignored = ::write(STDERR_FILENO, line, length);
  (void)ignored;
  ::_exit(128 + signal_number);
}

void on_fault_signal(int signal_number) {
  remove_pending_files();
  posix::restore_terminals();
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);  // delivered once the handler returns
}

}  // namespace

int process_id() { return static_cast<int>(::getpid()); }

void end_run_on_termination_signals(std::string_view program) {
  learn_dispositions();
  posix::g_pending_files.clear();
  posix::g_ending_line.set_program(program);
  posix::g_ending_line.set_note("");
  sigemptyset(&g_ending_signals);
  for (int signal_number : kTerminationSignals) {
    if (!g_ignored_at_start[signal_number]) sigaddset(&g_ending_signals, signal_number);
  }
  // A run that ended while holding them (a test's, in this process) lets
  // them through before the handlers change.
  if (g_holds > 0) ::sigprocmask(SIG_UNBLOCK, &g_ending_signals, nullptr);
  g_holds = 0;
  for (int signal_number : kTerminationSignals) {
    if (g_ignored_at_start[signal_number]) continue;
    struct sigaction action {};
    action.sa_handler = on_termination_signal;
    // A second termination waits for the first one's end.
    action.sa_mask = g_ending_signals;
    action.sa_flags = 0;
    ::sigaction(signal_number, &action, nullptr);
  }
}

void set_termination_note(std::string_view note) { posix::g_ending_line.set_note(note); }

void hold_termination_signals() {
  if (g_holds++ == 0) ::sigprocmask(SIG_BLOCK, &g_ending_signals, nullptr);
}

void release_termination_signals() {
  if (g_holds == 0 || --g_holds > 0) return;
  // One that arrived meanwhile is delivered here, and its handler ends the
  // run before this returns.
  ::sigprocmask(SIG_UNBLOCK, &g_ending_signals, nullptr);
}

void restore_terminal_on_crash_signals() {
  learn_dispositions();
  for (int signal_number : kFaultSignals) {
    // Leave a sanitizer's or a debugger's own handler in place.
    if (g_default_at_start[signal_number]) set_handler(signal_number, on_fault_signal);
  }
}

}  // namespace felt::os
