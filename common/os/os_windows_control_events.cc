// The Windows layer's console control events, which stand in for the POSIX
// layer's signals: Ctrl+C and Ctrl+Break as the break or ignored; the
// console's closing, a log-off and a shutdown, which end a run as SIGTERM
// does on POSIX; and a crash, which puts the console back first.
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <string_view>

#include "common/os/os.h"
#include "common/os/os_windows_internal.h"

namespace felt::os {

namespace {

volatile LONG g_break_requested = 0;
volatile LONG g_ignore_interrupts = 0;
volatile LONG g_catch_breaks = 0;

// The files written in place hold an ending back until their close: the
// event that arrived meanwhile, and the number of holds.
constexpr DWORD kNoEvent = 0xFFFFFFFF;
std::atomic<DWORD> g_held_event{kNoEvent};
std::atomic<int> g_holds{0};

// SIGTERM's status, as on POSIX: the same scripts read it.
constexpr int kTerminationStatus = 128 + 15;

const char* name_of(DWORD event) {
  switch (event) {
    case CTRL_CLOSE_EVENT:
      return "the console's closing";
    case CTRL_LOGOFF_EVENT:
      return "a log-off";
    default:
      return "a shutdown";
  }
}

void remove_pending_files() {
  windows::g_pending_files.remove_all(
      [](const char* path) { ::DeleteFileW(windows::windows_path(path).c_str()); });
}

// Ends the run as a termination signal does on POSIX; from the control
// handler's thread, or from the program's own once a hold is released.
[[noreturn]] void end_run(DWORD event) {
  remove_pending_files();
  windows::restore_consoles();
  char line[EndingLine::kLineBytes];
  std::size_t length = windows::g_ending_line.compose(name_of(event), line);
  write_standard_error({line, length});
  ::ExitProcess(kTerminationStatus);
}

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
      g_held_event.store(event);
      // Either this thread sees no hold, or the program's thread, releasing
      // its last, sees the event: one of them ends the run.
      if (g_holds.load() == 0) end_run(event);
      ::Sleep(INFINITE);
      return TRUE;
  }
}

LONG WINAPI on_crash(EXCEPTION_POINTERS*) {
  remove_pending_files();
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

int process_id() { return static_cast<int>(::GetCurrentProcessId()); }

constinit EndingLine windows::g_ending_line;

void end_run_on_termination_signals(std::string_view program) {
  windows::install_console_handler();
  windows::g_pending_files.clear();
  windows::g_ending_line.set_program(program);
  windows::g_ending_line.set_note("");
  g_holds.store(0);
  g_held_event.store(kNoEvent);
}

void set_termination_note(std::string_view note) { windows::g_ending_line.set_note(note); }

void hold_termination_signals() { g_holds.fetch_add(1); }

void release_termination_signals() {
  if (g_holds.load() == 0 || g_holds.fetch_sub(1) > 1) return;
  if (DWORD event = g_held_event.load(); event != kNoEvent) end_run(event);
}

// The console has no stop and continue.
void restore_terminal_while_stopped() {}

bool continued_after_stop() { return false; }

void restore_terminal_on_crash_signals() {
  windows::install_console_handler();
  ::SetUnhandledExceptionFilter(on_crash);
}

}  // namespace felt::os
