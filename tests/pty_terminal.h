// Runs a real program on a pseudo-terminal and reads its screen through a
// terminal emulator, so tests see what a sysop at a terminal sees.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace felt::testing {

struct PtyOptions {
  int rows = 24;
  int columns = 80;
  bool utf8 = true;  // the program's locale is C.UTF-8, else C
  // Bytes on the screen before the program starts, as a shell's output
  // would leave them; the cursor stands behind them.
  std::string shown_before = "";
  // Run as a shell runs a job: in a process group of its own that has the
  // terminal, under a session leader that waits for it, so that a stop
  // signal stops it as at a shell.
  bool as_job = false;
};

class PtyProgram {
 public:
  // Starts `program` with `args` in `directory`, its standard input, output
  // and error on the terminal.
  PtyProgram(const std::string& directory, const std::string& program,
             const std::vector<std::string>& args, PtyOptions options = {});
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  // Sends bytes as if typed.
  void type(std::string_view bytes);
  // Reads the program's output into the screen until `done` holds or
  // `timeout_ms` passed; gives whether it held.
  bool wait_until(const std::function<bool()>& done, int timeout_ms = 5000);
  // Waits until `text` stands on some row of the screen.
  bool wait_for_text(std::string_view text, int timeout_ms = 5000);
  // Waits until the screen has not changed for `quiet_ms`.
  void settle(int quiet_ms = 150);
  // Waits for the program to end; its exit status, 128 + signal, or -1
  // after the timeout.
  int wait_exit(int timeout_ms = 5000);
  // Changes the terminal's size, which signals the program.
  void resize(int rows, int columns);
  // Writes bytes to the terminal as another program on it would.
  void show(std::string_view bytes);
  // Sends a signal to the program.
  void signal(int signal_number);
  // True while the program is stopped.
  bool stopped() const;

  // Row `row` (from 0) as UTF-8, blanks at its end removed.
  std::string row(int row) const;
  // Every row, numbered, for failure messages.
  std::string screen() const;
  int cursor_row() const;
  int cursor_column() const;
  // Every byte that the program wrote.
  const std::string& output() const { return output_; }
  // The terminal's modes now, and as they were before the program started.
  termios modes() const;
  const termios& initial_modes() const { return initial_modes_; }

 private:
  [[noreturn]] static void run_as_job(const std::string& program, std::vector<char*>& argv,
                                      std::vector<char*>& envp, int pid_out);
  // Takes what the program wrote within `timeout_ms`; false when nothing came.
  bool pump(int timeout_ms);
  static void answer(const char* bytes, std::size_t length, void* self);

  int master_ = -1;
  int slave_ = -1;  // kept open so the modes can be read after the end
  pid_t child_ = -1;
  pid_t program_ = -1;  // the child itself, or the job it runs
  int status_ = -1;
  VTerm* vterm_ = nullptr;
  VTermScreen* vterm_screen_ = nullptr;
  int rows_;
  int columns_;
  std::string output_;
  termios initial_modes_{};
};

// True when two sets of terminal modes agree in every flag and control
// character that raw mode changes.
bool same_modes(const termios& a, const termios& b);

}  // namespace felt::testing
