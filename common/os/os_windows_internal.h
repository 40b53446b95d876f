// What the parts of the Windows layer share and nothing above the layer
// sees: os_windows_files.cc (files, the working directory, drives, the
// environment, the date), os_windows_replace.cc (new files put in the
// place of old ones), os_windows_console.cc (console modes and code pages,
// keys, the window) and os_windows_control_events.cc (Ctrl+C, Ctrl+Break
// and the console's other control events, which may end a run).
#pragma once

#include <io.h>
#include <windows.h>

#include <cstddef>
#include <string>

#include "common/os/run_ending.h"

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

// A name's code page 437 bytes and the system's UTF-16, both ways
// (os_windows_files.cc says how a character that code page 437 lacks goes).
std::wstring wide(const std::string& text);
std::string narrow(const wchar_t* text);
// "Z:/BBS/FELT/BULL.ANS" -> "Z:\BBS\FELT\BULL.ANS", and back:
// "z:\BBS\FELT\" -> "Z:/BBS/FELT" (a drive's root keeps its slash).
std::wstring windows_path(const std::string& host);
std::string host_path_of(std::string path);
// Opens or creates `path` with CreateFileW and hands the handle to the C
// run-time as a descriptor; the descriptor, or the negated errno.
int open_file(const std::string& path, DWORD access, DWORD disposition, DWORD sharing);

// The new files not yet in place and the termination's line, which the
// console's control handler reads.
extern PendingFiles g_pending_files;
extern EndingLine g_ending_line;

// Puts back what the program changed on the console: the restore text
// written once, every changed console mode newest first, then the code
// pages. At every exit, from the console control handler (a thread of its
// own) and from the crash filter.
void restore_consoles();

// Installs the console control handler and the restore at exit, once.
void install_console_handler();

}  // namespace felt::os::windows
