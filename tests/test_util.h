// Shared test helpers: a scoped temporary directory, running a real program
// and capturing its bytes and exit status, and a faulty operating-system
// layer.
#pragma once

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/os/os.h"

namespace felt::testing {

// The failure number that `action` raises, or 0 when it raises none.
int failure_of(const std::function<void()>& action);

// A fresh directory under /tmp, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// While alive, the process's working directory is `path`.
class ScopedWorkingDirectory {
 public:
  explicit ScopedWorkingDirectory(const std::string& path);
  ~ScopedWorkingDirectory();

 private:
  std::string previous_;
};

std::string read_file(const std::string& path);  // "" when missing
void write_file(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);
std::vector<std::string> directory_names(const std::string& path);  // sorted

struct RunResult {
  std::string output;  // standard output, byte for byte
  int status;          // exit status, or 128 + signal
};

// Runs `program` with `args` in `directory`, standard input from `input`
// (a pipe; closed after it), standard output captured.
RunResult run_program_in(const std::string& directory, const std::string& program,
                         const std::vector<std::string>& args, const std::string& input = "");

// True when `output` is exactly one failure report: a line end, `text`,
// " in module ", `module` (FELTRANK), " at address ", any location, a line end.
bool is_failure_report(const std::string& output, const std::string& text,
                       const std::string& module);

// True when `bytes` is the player file that feltwipe writes, with any date.
bool is_fresh_player_file(const std::string& bytes);

// A run with its standard error too.
struct RunWithErrors {
  RunResult run;
  std::string errors;  // standard error, byte for byte
};

// As run_program_in, with the program's standard error captured as well.
RunWithErrors run_program_with_errors(const std::string& directory, const std::string& program,
                                      const std::vector<std::string>& args,
                                      const std::string& input = "");

// Limits set in the child before the program starts; 0 leaves one as it is.
struct ChildLimits {
  std::size_t address_space_bytes = 0;  // RLIMIT_AS: the most memory it may map
  std::size_t file_size_bytes = 0;      // RLIMIT_FSIZE: the largest file it may write
  int cpu_seconds = 0;                  // RLIMIT_CPU: killed by SIGXCPU beyond it
};

// As run_program_in with empty standard input, under `limits`.
RunResult run_program_limited(const std::string& directory, const std::string& program,
                              const std::vector<std::string>& args, const ChildLimits& limits);

// An operating-system layer that passes every call to the real one but
// counts them, and can make the Nth call (counted from 1) fail with an
// errno, or, for a write, take fewer bytes than offered.
class FaultySystem : public os::System {
 public:
  int calls() const { return calls_; }
  // Fail call number `n` with `error`; with `short_write` a write at that
  // call takes half of what it is offered (at least one byte less).
  void fail_call(int n, int error, bool short_write = false);
  // Fail the `n`th call (from 1) of the named kind with `error`, or with a
  // short write.
  void fail_nth_of(const std::string& kind, int n, int error, bool short_write = false);
  // Fail every call of the named kind ("open", "create", "read", "write",
  // "truncate", "close", "create_new", "replace", "remove", ...) from now
  // on with `error`.
  void fail_every(const std::string& kind, int error);
  // Makes is_terminal answer as told for standard input and output.
  void pretend_terminals(bool in, bool out);
  // Makes interactive_window_station answer `visible` (true unless told).
  void pretend_window_station(bool visible) { visible_station_ = visible; }
  std::vector<std::string> log;  // the kind of every call, in order
  // The bytes offered by every write that reached the real system (not the
  // console's), in order.
  std::vector<std::size_t> write_sizes;

  int open_for_reading(const std::string& path) override;
  int open_for_writing(const std::string& path) override;
  int create_file(const std::string& path) override;
  long read(int fd, void* buffer, std::size_t count) override;
  long write(int fd, const void* buffer, std::size_t count) override;
  int truncate(int fd) override;
  int close(int fd) override;
  int kind_of(int fd, os::FileKind& kind) override;
  int kind_of_path(const std::string& path, os::FileKind& kind) override;
  int list_directory(const std::string& path, std::vector<std::string>& names) override;
  int working_directory(std::string& path) override;
  int link_count(int fd) override;
  int final_path(int fd, const std::string& path, std::string& final) override;
  int create_new_file(const std::string& path) override;
  int copy_attributes(int from, int to) override;
  int flush(int fd) override;
  int flush_directory(const std::string& path) override;
  int replace_file(const std::string& from, const std::string& to) override;
  int remove_file(const std::string& path) override;
  int seconds_since_change(const std::string& path, long long& seconds) override;
  bool is_terminal(int fd) override;
  bool interactive_window_station() override { return visible_station_; }
  int enter_raw_mode(int fd) override;
  void restore_terminal() override;
  void discard_typed_ahead(int fd) override;

 private:
  // The errno for this call, or 0 to let it through.
  int check(const std::string& kind);
  int calls_ = 0;
  int fail_at_ = 0;
  int error_ = 0;
  bool short_write_ = false;
  bool short_now_ = false;
  std::string nth_kind_;
  int nth_ = 0;
  int nth_seen_ = 0;
  int nth_error_ = 0;
  bool nth_short_ = false;
  std::string fail_kind_;
  int fail_kind_error_ = 0;
  bool pretend_ = false;
  bool in_terminal_ = false;
  bool out_terminal_ = false;
  bool visible_station_ = true;
};

// Makes `system` current for the scope.
class ScopedSystem {
 public:
  explicit ScopedSystem(os::System& system) : previous_(os::use_system(&system)) {}
  ~ScopedSystem() { os::use_system(previous_); }

 private:
  os::System* previous_;
};

// Captures what the process writes to standard output (fd 1) in the scope.
class CapturedStdout {
 public:
  CapturedStdout();
  ~CapturedStdout();
  CapturedStdout(const CapturedStdout&) = delete;
  CapturedStdout& operator=(const CapturedStdout&) = delete;
  std::string take();  // everything captured so far; ends the capture

 private:
  int saved_ = -1;
  int file_ = -1;  // the capture's file, which has no name
  bool done_ = false;
};

// Captures what the process writes to standard error (fd 2) in the scope; a
// child started in it inherits the redirection.
class CapturedStderr {
 public:
  CapturedStderr();
  ~CapturedStderr();
  CapturedStderr(const CapturedStderr&) = delete;
  CapturedStderr& operator=(const CapturedStderr&) = delete;
  std::string text();  // everything captured so far

 private:
  std::FILE* file_;
  int saved_;
};

// While alive, standard input (fd 0) is a pipe holding `bytes`, then its end.
class ScopedStdin {
 public:
  explicit ScopedStdin(const std::string& bytes);
  ~ScopedStdin();
  ScopedStdin(const ScopedStdin&) = delete;
  ScopedStdin& operator=(const ScopedStdin&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace felt::testing
