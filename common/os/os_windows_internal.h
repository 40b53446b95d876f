// What the parts of the Windows layer share and nothing above the layer
// sees: os_windows_files.cc (files, the working directory, drives, the
// environment, the date), os_windows_console.cc (console modes and code
// pages, keys, the window) and os_windows_control_events.cc (Ctrl+C,
// Ctrl+Break and the console's other control events).
#pragma once

#include <io.h>
#include <windows.h>

#include <cstddef>

namespace felt::os::windows {

// The errno value (positive) whose failure the Windows error `code` stands
// for, as windows_errors::errno_of gives it.
int errno_of(DWORD code);
// The failure of the call just made, as the layer gives it: the negated
// errno of GetLastError().
inline int negated_last_error() { return -errno_of(::GetLastError()); }

inline HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

// True when `handle` is a console's screen buffer.
bool is_console_output(HANDLE handle);
// Shows `count` bytes on the console `handle` as a terminal would show
// them (console_drawing.h): the cursor moves through the console's calls.
// Gives `count`.
long write_console(HANDLE handle, const void* buffer, std::size_t count);

// Puts back what the program changed on the console: the restore text
// written once, every changed console mode newest first, then the code
// pages. At every exit, from the console control handler (a thread of its
// own) and from the crash filter.
void restore_consoles();

// Installs the console control handler and the restore at exit, once.
void install_console_handler();

}  // namespace felt::os::windows
