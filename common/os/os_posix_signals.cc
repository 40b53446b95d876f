// The POSIX layer's signals: the break, the termination hold, the handlers
// that put the terminal back for a fatal signal, a crash and a stop (and
// raw mode again on a continue), and the window's size changing.

#include <cerrno>
#include <csignal>
#include <ctime>
#include <string_view>

#include "common/os/os.h"
#include "common/os/os_posix_internal.h"

namespace felt::os {

volatile sig_atomic_t posix::g_break_requested = 0;

namespace {

using posix::g_break_requested;

// Set when the program was continued after a stop, for the dialogue to redraw.
volatile sig_atomic_t g_continued = 0;
volatile sig_atomic_t g_window_changed = 0;
// The termination signals that this run holds back (those not blocked
// already when the hold began), and the first one that arrived.
sigset_t g_held_signals;
bool g_holding = false;
int g_termination_signal = 0;

void on_break_signal(int) { g_break_requested = 1; }

void on_window_change(int) { g_window_changed = 1; }

void on_fatal_signal(int signal_number) {
  posix::restore_terminals();  // tcsetattr is async-signal-safe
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

}  // namespace felt::os
