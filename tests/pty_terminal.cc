/*
 * Runs a program on a pseudo-terminal in a child process and feeds every byte it writes into a
 * libvterm screen, so tests read rows and the cursor as a terminal would show them. The
 * constructor opens both ends, sets the window size and forks the child into a session of its own,
 * optionally through run_as_job. pump is the one path by which output moves: it polls the master,
 * keeps the bytes in output_ and feeds them to vterm, and wait_until, wait_for_text, settle and
 * wait_exit all loop over it. Typed input and vterm's own replies both go back through answer to
 * the master.
 */
#include "tests/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace felt::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 so that a passed deadline reads as no time left, which the callers take as the
// timeout.
int milliseconds_left(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// One to four bytes by the code point's size; for example 0xE9 is below 0x800, so it becomes
// 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
void append_utf8(std::uint32_t point, std::string& out) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

// The environment for the program: ours, with the terminal type and the
// locale set for the test.
std::vector<std::string> program_environment(bool utf8) {
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    std::string_view text = *variable;
    // Every LC_ variable is dropped along with LANG, since any LC_ value would override the LANG
    // set below.
    if (text.starts_with("TERM=") || text.starts_with("LANG=") || text.starts_with("LC_")) {
      continue;
    }
    variables.emplace_back(text);
  }
  variables.emplace_back("TERM=xterm");
  variables.emplace_back(utf8 ? "LANG=C.UTF-8" : "LANG=C");
  return variables;
}

}  // namespace

PtyProgram::PtyProgram(const std::string& directory, const std::string& program,
                       const std::vector<std::string>& args, PtyOptions options)
    : rows_(options.rows), columns_(options.columns) {
  // O_NOCTTY keeps the test process from taking this terminal as its own, and O_CLOEXEC keeps both
  // ends out of the program, whose standard streams come from its own reopening of the slave.
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  // ptsname's result is copied at once, because the child reopens the slave by this name after
  // setsid.
  std::string slave_name = ::ptsname(master_);
  slave_ = ::open(slave_name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) throw std::runtime_error("cannot open " + slave_name);
  // The size is set before the fork, so the program's first size query already sees rows_ by
  // columns_.
  struct winsize size {};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  ::ioctl(master_, TIOCSWINSZ, &size);
  ::tcgetattr(slave_, &initial_modes_);
  // Read into the screen first, before anything the program writes.
  if (!options.shown_before.empty() &&
      ::write(slave_, options.shown_before.data(), options.shown_before.size()) !=
          static_cast<ssize_t>(options.shown_before.size())) {
    throw std::runtime_error("cannot write to " + slave_name);
  }

  vterm_ = vterm_new(rows_, columns_);
  // Matches the program's locale, so multi-byte sequences are decoded only when it runs under
  // C.UTF-8.
  vterm_set_utf8(vterm_, options.utf8 ? 1 : 0);
  // Replies that vterm generates, such as answers to cursor queries, are written to the master and
  // so reach the program as input.
  vterm_output_set_callback(vterm_, &PtyProgram::answer, this);
  vterm_screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_reset(vterm_screen_, 1);

  // argv and envp point into strings that live in this frame, so they stay valid through the fork
  // and the execve in the child.
  std::vector<std::string> environment = program_environment(options.utf8);
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  envp.reserve(environment.size() + 1);
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);

  int job_pipe[2] = {-1, -1};
  // The session leader reports the job's pid through this pipe.
  if (options.as_job && ::pipe2(job_pipe, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  child_ = ::fork();
  if (child_ < 0) throw std::runtime_error("fork failed");
  if (child_ == 0) {
    // A session of its own with the terminal as its controlling terminal,
    // so that the terminal's signals reach it.
    ::setsid();
    // Reopened without O_NOCTTY after setsid, then TIOCSCTTY, so the terminal becomes the child's
    // controlling terminal; a failure here or in chdir exits 126, a failed execve 127, and
    // wait_exit reports these.
    int terminal = ::open(slave_name.c_str(), O_RDWR);
    if (terminal < 0) ::_exit(126);
    ::ioctl(terminal, TIOCSCTTY, 0);
    ::dup2(terminal, 0);
    ::dup2(terminal, 1);
    ::dup2(terminal, 2);
    if (terminal > 2) ::close(terminal);
    // Ignored signals stay ignored across execve, so these are reset in case the test runner
    // ignores any of them.
    for (int sig : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGWINCH, SIGPIPE}) ::signal(sig, SIG_DFL);
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    if (options.as_job) run_as_job(program, argv, envp, job_pipe[1]);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  // program_ is what signal() and stopped() address: the child itself, or the job whose pid the
  // leader sends.
  program_ = child_;
  if (options.as_job) {
    ::close(job_pipe[1]);
    // Blocks until the leader writes; a short read, or the pipe closing because the leader died,
    // leaves -1 and the constructor throws.
    if (::read(job_pipe[0], &program_, sizeof program_) != sizeof program_) program_ = -1;
    ::close(job_pipe[0]);
    if (program_ <= 0) throw std::runtime_error("the job did not start");
  }
}

// In the session leader: starts the program as the terminal's foreground
// job, tells its process id through `pid_out`, waits for it and ends as it
// ended.
[[noreturn]] void PtyProgram::run_as_job(const std::string& program, std::vector<char*>& argv,
                                         std::vector<char*>& envp, int pid_out) {
  pid_t job = ::fork();
  if (job == 0) {
    ::setpgid(0, 0);
    // Taking the terminal from the background is what SIGTTOU guards.
    ::signal(SIGTTOU, SIG_IGN);
    ::tcsetpgrp(0, ::getpid());
    // Job-control signals go back to their defaults only after tcsetpgrp, so SIGTSTP can stop the
    // job as at a shell.
    for (int sig : {SIGTTOU, SIGTTIN, SIGTSTP, SIGCONT}) ::signal(sig, SIG_DFL);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  if (job < 0) ::_exit(125);
  ::setpgid(job, job);
  // Both processes set the job's group, so it exists whichever runs first, before the test can
  // learn the pid and signal it.
  if (::write(pid_out, &job, sizeof job) != sizeof job) ::_exit(125);
  // Without WUNTRACED a stop of the job does not end the wait; the leader ends only when the job
  // does, with its exit code or 128 + the signal.
  int status = 0;
  while (::waitpid(job, &status, 0) < 0) {
    if (errno != EINTR) ::_exit(125);
  }
  ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

PtyProgram::~PtyProgram() {
  // status_ stays negative until wait_exit reaps the child, so only a program still unreaped is
  // killed, its job first, then the leader is reaped.
  if (child_ > 0 && status_ < 0) {
    if (program_ != child_ && program_ > 0) ::kill(program_, SIGKILL);
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
  }
  if (vterm_ != nullptr) vterm_free(vterm_);
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
}

void PtyProgram::answer(const char* bytes, std::size_t length, void* self) {
  auto* pty = static_cast<PtyProgram*>(self);
  // Partial writes are continued and EINTR retried; any other error or a zero write drops the
  // rest.
  while (length > 0) {
    ssize_t n = ::write(pty->master_, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

// Written to the master, so the line discipline delivers the bytes as the program's input, with
// echo and signal characters applied by the terminal's modes.
void PtyProgram::type(std::string_view bytes) { answer(bytes.data(), bytes.size(), this); }

bool PtyProgram::pump(int timeout_ms) {
  struct pollfd watched {
    master_, POLLIN, 0
  };
  int ready = ::poll(&watched, 1, timeout_ms);
  // False on timeout, on error, or on an event that is not POLLIN.
  if (ready <= 0 || (watched.revents & POLLIN) == 0) return false;
  char buffer[4096];
  ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n <= 0) return false;
  output_.append(buffer, static_cast<std::size_t>(n));
  // Each chunk goes to output_ and to vterm in the same order, so output() and the screen agree.
  vterm_input_write(vterm_, buffer, static_cast<std::size_t>(n));
  return true;
}

bool PtyProgram::wait_until(const std::function<bool()>& done, int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    int left = milliseconds_left(deadline);
    if (left == 0) return false;
    // Slices of at most 50 ms bound how long done() goes unchecked while nothing arrives; with 120
    // ms left the waits are 50, 50, then 20.
    pump(left < 50 ? left : 50);
  }
  return true;
}

bool PtyProgram::wait_for_text(std::string_view text, int timeout_ms) {
  return wait_until(
      [&] {
        // Each row is searched on its own, so text that wraps across two rows is not found.
        for (int r = 0; r < rows_; ++r) {
          if (row(r).find(text) != std::string::npos) return true;
        }
        return false;
      },
      timeout_ms);
}

void PtyProgram::settle(int quiet_ms) {
  // Ends only after a pump that waited quiet_ms and got nothing; output that keeps coming keeps it
  // waiting without limit.
  while (pump(quiet_ms)) {
  }
}

int PtyProgram::wait_exit(int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (status_ < 0) {
    int status = 0;
    // WNOHANG lets the loop keep reading, since a program whose output fills the terminal's buffer
    // blocks until that output is read.
    pid_t done = ::waitpid(child_, &status, WNOHANG);
    if (done == child_) {
      // For example, death by SIGKILL (9) gives 137.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    int left = milliseconds_left(deadline);
    if (left == 0) return -1;
    pump(left < 20 ? left : 20);
  }
  // Takes whatever output is still buffered after the exit, without waiting.
  while (pump(0)) {
  }
  return status_;
}

void PtyProgram::resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  // vterm is resized before the kernel, whose TIOCSWINSZ sends SIGWINCH to the terminal's
  // foreground group.
  vterm_set_size(vterm_, rows, columns);
  struct winsize size {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ::ioctl(master_, TIOCSWINSZ, &size);
}

void PtyProgram::signal(int signal_number) { ::kill(program_, signal_number); }

void PtyProgram::show(std::string_view bytes) {
  while (!bytes.empty()) {
    // Bytes written to the slave come out of the master as program output and reach the screen at
    // the next pump.
    ssize_t n = ::write(slave_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool PtyProgram::stopped() const {
  char path[64];
  // Linux's process status file; once the process is gone the open fails and the answer is false.
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(program_));
  FILE* file = std::fopen(path, "r");
  if (file == nullptr) return false;
  char line[512] = {};
  std::size_t n = std::fread(line, 1, sizeof line - 1, file);
  std::fclose(file);
  // The state follows the command's name, which ends with the last ')'.
  std::string_view stat(line, n);
  // The name may hold spaces or ')', so the last ')' is used; in "123 (feltrank) T 1" it is at 13
  // and the state, at 15, is 'T'.
  std::size_t close = stat.rfind(')');
  return close != std::string_view::npos && close + 2 < stat.size() && stat[close + 2] == 'T';
}

std::string PtyProgram::row(int row) const {
  std::string text;
  for (int column = 0; column < columns_; ++column) {
    VTermScreenCell cell{};
    VTermPos position{row, column};
    vterm_screen_get_cell(vterm_screen_, position, &cell);
    if (cell.width == 0) continue;  // the right half of a wide character
    // An empty cell counts as a blank so that later columns keep their place; trailing blanks are
    // cut at the end.
    if (cell.chars[0] == 0) {
      text += ' ';
      continue;
    }
    // The base character and then any combining characters stored in the same cell.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
      append_utf8(cell.chars[i], text);
    }
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string PtyProgram::screen() const {
  std::string text;
  for (int r = 0; r < rows_; ++r) text += std::to_string(r) + "|" + row(r) + "\n";
  // Both cursor coordinates count from 0.
  text += "cursor " + std::to_string(cursor_row()) + "," + std::to_string(cursor_column()) + "\n";
  return text;
}

int PtyProgram::cursor_row() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.row;
}

int PtyProgram::cursor_column() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.col;
}

// Works after the program has ended, because slave_ stays open until destruction.
termios PtyProgram::modes() const {
  termios now{};
  ::tcgetattr(slave_, &now);
  return now;
}

// Terminal speeds and every other control character are left out of the comparison.
bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

}  // namespace felt::testing
