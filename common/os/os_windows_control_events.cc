// The Windows layer's console control events, which stand in for the POSIX
// layer's signals: Ctrl+C and Ctrl+Break as the break or ignored, the
// console's closing, a log-off and a shutdown, and a crash, each of which
// puts the console back first.
#include <windows.h>

#include <cstdlib>
#include <string_view>

#include "common/os/os.h"
#include "common/os/os_windows_internal.h"

namespace felt::os {

namespace {

volatile LONG g_break_requested = 0;
volatile LONG g_ignore_interrupts = 0;
volatile LONG g_catch_breaks = 0;

// Runs on a thread of its own that the console starts for each event.
BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      if (g_catch_breaks) {
        g_break_requested = 1;
        return TRUE;
      }
      if (g_ignore_interrupts) return TRUE;
      windows::restore_consoles();
      return FALSE;
    default:  // the window closes, the user logs off, the system shuts down
      windows::restore_consoles();
      return FALSE;
  }
}

LONG WINAPI on_crash(EXCEPTION_POINTERS*) {
  windows::restore_consoles();
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void windows::install_console_handler() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  ::SetConsoleCtrlHandler(on_console_event, TRUE);
  std::atexit(restore_consoles);
}

// Ctrl+C and Ctrl+Break reach the programs as console events, not signals.
void ignore_interrupt_signals() {
  windows::install_console_handler();
  g_ignore_interrupts = 1;
}

// A write to a closed pipe is refused with an error; no signal to ignore.
void ignore_pipe_and_file_size_signals() {}

void catch_break_signals() {
  windows::install_console_handler();
  g_catch_breaks = 1;
}

bool break_requested() { return g_break_requested != 0; }

void clear_break_request() { g_break_requested = 0; }

void restore_terminal_on_fatal_signals() { windows::install_console_handler(); }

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
  windows::install_console_handler();
  ::SetUnhandledExceptionFilter(on_crash);
}

}  // namespace felt::os
