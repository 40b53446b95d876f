// The operating-system layer: the only code that talks to the operating
// system (the os_posix*.cc files on Linux, os_windows*.cc on Windows; the
// build picks one set). Every file, console, terminal, clock and
// working-directory access of the programs goes through the current
// `System`, so that tests can swap in one that fails any call with a chosen
// errno or takes fewer bytes than offered.
//
// Host paths are absolute with `/` as the separator on every platform. On
// POSIX they start at `/` ("/srv/bbs/FELT.CFG") and are the name's bytes;
// on Windows they start with the drive letter and its root
// ("D:/BBS/FELT.CFG", a drive's root "D:/"), each byte stands for its code
// page 437 character ("D:/BBS/CAF\x82.ANS" is D:\BBS\CAFé.ANS), and the
// layer hands them to the system with backslashes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace felt {
struct ConsoleKeyEvent;
}

namespace felt::os {

// Standard input and output.
constexpr int kStdin = 0;
constexpr int kStdout = 1;

enum class FileKind { kRegular, kDirectory, kCharDevice, kOther };

// The host path of the null device, which takes every byte and gives none.
extern const char* const kNullDevicePath;

// Error numbers beyond those that every C library names, given negated like
// an errno. A drive that is not ready (no medium in it): only the Windows
// layer gives it. A used-up disk quota: EDQUOT where the C library has it.
constexpr int kErrorNotReady = 0x10000;
extern const int kErrorQuotaExceeded;

struct LocalDate {
  int year;   // e.g. 2026
  int month;  // 1 to 12
  int day;    // 1 to 31
};

// Calls return a non-negative value on success and the negated errno on
// failure, so a caller sees the operating system's reason. Wrappers retry
// EINTR (except `close`, and `read` once a break was requested).
class System {
 public:
  virtual ~System() = default;

  // Files. `path` is a host path. The descriptors are close-on-exec.
  virtual int open_for_reading(const std::string& path);
  virtual int open_for_writing(const std::string& path);  // existing file only
  virtual int create_file(const std::string& path);       // fails if it exists
  // Opens for writing, creating the file if it is missing; a symbolic link
  // whose target is missing gets its target created, as a shell's output
  // redirection does.
  virtual int open_or_create(const std::string& path);
  virtual long read(int fd, void* buffer, std::size_t count);
  virtual long write(int fd, const void* buffer, std::size_t count);
  virtual int truncate(int fd);  // cut the file off at its start
  virtual int close(int fd);
  // The kind of an open file, or the negated errno.
  virtual int kind_of(int fd, FileKind& kind);
  // The kind of the file at a host path, or the negated errno (-ENOENT).
  virtual int kind_of_path(const std::string& path, FileKind& kind);
  // The names in a directory, without "." and "..", in no particular order.
  virtual int list_directory(const std::string& path, std::vector<std::string>& names);
  // Replacing a file whole: a new file made beside the old one, written,
  // flushed and put in its place in one step.
  //
  // The number of names (hard links) of the open file `fd`, 1 or more, or
  // the negated errno.
  virtual int link_count(int fd);
  // The host path of the file that the entry `path`, open as `fd`, names in
  // the end: symbolic links followed, and its name as its directory holds
  // it ("/srv/bbs/BULL.ASC" -> "/srv/bbs/bull.asc"; a link -> its target).
  virtual int final_path(int fd, const std::string& path, std::string& final);
  // Creates `path`, which must not exist, for writing, readable by nobody
  // else until `copy_attributes`; a termination removes it again until
  // `replace_file` or `remove_file` has taken it (os.h's signals below).
  virtual int create_new_file(const std::string& path);
  // Gives the open file `to` the owner, group, permission bits, ACL and
  // extended attributes of the open file `from`: EPERM (or another refusal)
  // when one cannot be given. Nothing to do on Windows, where
  // `replace_file` keeps the old file's attributes and security.
  virtual int copy_attributes(int from, int to);
  // Puts the bytes written to `fd` on the disk.
  virtual int flush(int fd);
  // Puts a directory's entries on the disk, after a rename in it (nothing
  // to do on Windows, whose file systems keep their entries in a journal).
  virtual int flush_directory(const std::string& path);
  // Puts the file `from` in the place of `to` in one step, so that a reader
  // opens either the old file or the new one: a rename on POSIX, a replace
  // that keeps the old file's attributes on Windows (where -EBUSY means
  // that another program holds `to` open without sharing its deletion).
  virtual int replace_file(const std::string& from, const std::string& to);
  virtual int remove_file(const std::string& path);
  // Whole seconds since the file at `path` was last changed.
  virtual int seconds_since_change(const std::string& path, long long& seconds);

  // The process's working directory as an absolute host path.
  virtual int working_directory(std::string& path);
  // True when `name`, a name this layer gave (the working directory, a
  // directory entry), held a character that the program's bytes cannot
  // stand for: on Windows, where a name's bytes are its code page 437
  // characters, one that code page 437 lacks. Never on POSIX, where names
  // are bytes.
  virtual bool name_lost_a_character(const std::string& name);
  // The value of the environment variable `name`; false when it is unset.
  virtual bool environment_variable(const std::string& name, std::string& value);
  // Drive `letter` ('A' to 'Z') of a system that has drive letters
  // (Windows): its root as a host path ("D:/") and the current directory
  // that the system keeps for it ("D:/BBS"). -ENODEV when there is no such
  // drive, and for every letter where the system has no drive letters.
  virtual int system_drive(char letter, std::string& root, std::string& current);

  // Console and terminal.
  virtual bool is_terminal(int fd);
  virtual int terminal_columns(int fd);  // 0 when it cannot be read
  virtual int terminal_rows(int fd);     // 0 when it cannot be read
  // Raw mode: keys one at a time, no echo, no signals, no output processing
  // of our bytes. The first call for a terminal saves the modes that
  // `restore_terminal` puts back. 0, or the negated errno (nothing changed).
  virtual int enter_raw_mode(int fd);
  // Raw output only: bytes written to the terminal `fd` pass untranslated
  // (a line feed stays a line feed); input is left alone. Saves the modes
  // as `enter_raw_mode` does.
  virtual int enter_raw_output_mode(int fd);
  // Puts back the modes saved for `fd` now, if any.
  virtual void leave_raw_mode(int fd);
  // Puts back every terminal's saved modes, newest change first; also at
  // every exit, from the fatal-signal handlers.
  virtual void restore_terminal();
  virtual void discard_typed_ahead(int fd);
  // Waits up to `milliseconds` for a byte on `fd`, or for a key event on a
  // console that gives them; true when one is ready.
  virtual bool wait_for_input(int fd, int milliseconds);
  // True when the keys of `fd` come as key events (a Windows console), which
  // `read_key_event` gives, rather than as bytes from `read`.
  virtual bool reads_key_events(int fd);
  // Takes the next key event from `fd`, passing over events of other kinds
  // (the mouse, the window's size, the focus), and waits for one when none
  // is there. 0, or the negated errno (-ENOSYS where keys come as bytes).
  virtual int read_key_event(int fd, ConsoleKeyEvent& event);
  // The column of the cursor on the console `fd`, counted from 0, when the
  // system can tell it; otherwise the negated errno (-ENOSYS where the
  // terminal must be asked with an escape sequence).
  virtual int cursor_column(int fd);
  // True when a person can see the console and answer it: on Windows, when
  // the process's window station is interactive (WSF_VISIBLE); a task that
  // runs whether or not its user is logged on has one that nobody sees.
  // Always true where the system has no window stations.
  virtual bool interactive_window_station();

  // Clock.
  virtual LocalDate local_date();

  // For diagnostics and checks that must change nothing.
  // Reads up to `count` bytes from `offset` (in bytes from the start) of the
  // file `fd`, leaving the position that `read` goes on from as it was. The
  // bytes read (0 at the end), or the negated errno (-ESPIPE for a pipe).
  virtual long read_at(int fd, void* buffer, std::size_t count, std::uint64_t offset);
  // Opens the existing file at `path` for writing without waiting, creating
  // or emptying anything, and closes it at once; gives its kind. A FIFO is
  // not opened at all (a reader would take the open and close for the end
  // of its data): `fifo` is set and only the effective user's permission to
  // write it is checked. 0, or the negated errno the open gave.
  virtual int probe_for_writing(const std::string& path, FileKind& kind, bool& fifo);
  // 0 when the effective user may create the missing file `path`: its
  // directory exists and takes new entries (for a symbolic link to a file
  // not made yet, the directory of the file it names). Otherwise the negated
  // errno: ENOENT or ENOTDIR for a missing directory, EACCES for one the
  // user may not write, EROFS on a read-only file system.
  virtual int may_create(const std::string& path);
};

// The system the programs use now; the real one unless a test swapped it.
System& current_system();
// Makes `system` current (nullptr puts back the real one) and returns the
// previous one.
System* use_system(System* system);

// Opens the null device on each of standard input, output and error that
// the program was started without, so that no file the program opens later
// takes descriptor 0, 1 or 2 and so receives console bytes meant for them.
// Called first thing at start-up.
void fill_closed_standard_descriptors();

// A drive without its medium, or a file the system cannot open, fails the
// call instead of raising a dialog that would hold a nightly job until
// somebody answers it (Windows; nothing to do elsewhere).
void refuse_error_dialogs();

// The host directory that a setting names, in the host path form without a
// trailing separator (but at a drive's root), or "" when it is no absolute
// path: "/srv/dos/" -> "/srv/dos" on POSIX; "D:\GAMES\" -> "D:/GAMES" and
// "d:" -> "" on Windows.
std::string host_directory(std::string_view value);

// A host path as the system's own users write it, for diagnostics:
// "D:/BBS/FELT" -> "D:\BBS\FELT" on Windows; as it is on POSIX.
std::string shown_host_path(std::string_view host);

// The operating system's reason for `error` (an errno), in lower case as it
// stands inside a sentence: "permission denied", "no space left on device".
std::string error_text(int error);

// Writes `bytes` to standard error directly, outside the swappable system,
// so that a diagnostic neither counts as a call a test means to fail nor
// meets a fault meant for the files. Short or refused writes are dropped.
void write_standard_error(std::string_view bytes);

// True when the locale's character set is UTF-8 (from LC_ALL, LC_CTYPE or
// LANG), so the console shows code page 437 bytes as their characters.
// On Windows the console itself is switched to code page 437 (and back at
// every exit), so the answer is false there.
bool locale_uses_utf8();

// Signals, process-wide.
// The bulletin maker and the initialiser must never leave a file
// half-written, so they ignore the interrupt and quit keys.
void ignore_interrupt_signals();
// A refused write surfaces as an errno instead of killing the program.
void ignore_pipe_and_file_size_signals();
// SIGINT, SIGQUIT and SIGHUP set the break flag and interrupt a waiting
// read instead of ending the program.
void catch_break_signals();
bool break_requested();
void clear_break_request();
// The process id, which names a new file made beside an old one.
int process_id();
// Termination: SIGHUP, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM,
// SIGPROF and SIGXCPU (on Windows the console's closing, a log-off and a
// shutdown) end the run at once, wherever it waits, a blocking open
// included: every new file not yet put in place is removed, the terminal is
// put back, "<program>: ended by SIGTERM<note>" goes to standard error and
// the exit status is 128 + the signal's number (143 on Windows). A signal
// that the process was started to ignore (under nohup, say) stays ignored.
// Called at the start of every run, before `catch_break_signals` makes
// SIGHUP the break: a fresh start, nothing held and no note.
void end_run_on_termination_signals(std::string_view program);
// What the line says after the signal's name, such as "; C:\BBS\BULL.ANS
// was not written"; cut at 511 bytes.
void set_termination_note(std::string_view note);
// While a file is written in place, a termination waits until its close:
// `hold_termination_signals` holds them, and the matching
// `release_termination_signals` lets them through again, which ends the run
// there when one arrived meanwhile. Holds nest.
void hold_termination_signals();
void release_termination_signals();
// A fault (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP; an unhandled
// exception on Windows) removes the new files and puts the terminal back,
// then ends the program as the fault would have, so that the system sees
// it. A sanitizer's or a debugger's own handler is left in place.
void restore_terminal_on_crash_signals();
// Bytes that restoring the terminal writes to standard output first, to undo
// what the console set up on the screen (such as a scroll region); at most
// 63 bytes, "" for none. Written once by whichever restore comes first.
void set_terminal_restore_text(std::string_view bytes);
// A stop (SIGTSTP) puts the terminal's modes back, and what the screen was
// set up with, before the program stops; when it is continued (SIGCONT) raw
// mode comes back and `continued_after_stop` says once that the screen must
// be drawn again. For a program that reads keys in raw mode.
void restore_terminal_while_stopped();
bool continued_after_stop();
// SIGWINCH sets a flag that the console reads to learn the new width.
void watch_window_size();
bool window_size_changed();  // true once per change

}  // namespace felt::os
