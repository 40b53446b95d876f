// What the parts of the POSIX layer share and nothing above the layer sees:
// os_posix_files.cc (files, the working directory, the environment, the
// date), os_posix_replace.cc (new files put in the place of old ones),
// os_posix_terminal.cc (terminal modes, the screen) and
// os_posix_signals.cc (the handlers that restore them and end a run).
#pragma once

#include <cerrno>
#include <csignal>

#include "common/os/run_ending.h"

namespace felt::os::posix {

// The failure of the call just made, as the layer gives it: -errno.
inline int negated_errno() { return -errno; }

// Makes `call` (a system call giving -1 and errno on failure) until a
// signal no longer interrupts it; its result, or the negated errno. Only a
// signal that asks nothing to end comes back here (a window's change, a
// continue, the break outside a read): a termination signal's handler ends
// the run itself, and while one is held it interrupts nothing.
template <typename Call>
auto retrying(Call call) -> decltype(call()) {
  for (;;) {
    auto result = call();
    if (result != -1) return result;
    if (errno != EINTR) return negated_errno();
  }
}

// The new files not yet in place and the termination's line, which the
// handlers of os_posix_signals.cc read.
extern PendingFiles g_pending_files;
extern EndingLine g_ending_line;

// Set by the break signals' handler; a read that it interrupts gives up
// instead of waiting on (os.h's `break_requested` reads it too).
extern volatile sig_atomic_t g_break_requested;

// The terminal's restorers, run at exit and from signal handlers: each one
// async-signal-safe (write and tcsetattr only).
//
// Writes the screen's restore text once, then puts every changed
// terminal's modes back as found, newest change first, and forgets them.
void restore_terminals();
// The same for a stop: the changes stay held, so that
// `take_up_terminal_changes` makes them again once the program continues.
void put_back_terminals_for_stop();
// Raw mode again after a stop: every held change made again, oldest first.
void take_up_terminal_changes();

}  // namespace felt::os::posix
