// What the parts of the POSIX layer share and nothing above the layer sees:
// os_posix_files.cc (files, the working directory, the environment, the
// date), os_posix_terminal.cc (terminal modes, the screen) and
// os_posix_signals.cc (the handlers that restore them).
#pragma once

#include <cerrno>
#include <csignal>

namespace felt::os::posix {

// The failure of the call just made, as the layer gives it: -errno.
inline int negated_errno() { return -errno; }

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
