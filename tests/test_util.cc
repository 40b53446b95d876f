/*
 * Test helpers around the real process: temporary directories and working-directory swaps undone
 * by destructors, whole-file reads and writes, and running a program in a forked child whose
 * standard input is fed from a string and whose standard output and exit status come back as a
 * RunResult. run_program_in and run_program_limited share exec_in_child, and
 * run_program_with_errors wraps run_program_in by pointing this process's fd 2 at a file for the
 * call. FaultySystem sits in front of os::System, and every faultable call first passes through
 * check, which logs its kind and decides whether to return a negated errno instead. The capture
 * and stdin classes save a standard descriptor with dup, replace it with dup2 and put the saved
 * copy back, so nested ones must end in the reverse order of their creation.
 */
#include "tests/test_util.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "common/failures/failures.h"

namespace felt::testing {

// Only Failure is caught, and any other exception reaches the caller, so a Failure whose number is
// 0 cannot be told apart from no failure at all.
int failure_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.number;
  }
  return 0;
}

TempDir::TempDir() {
  // mkdtemp rewrites the six X's in place, so the pattern must be a writable array, and path_ is
  // read from it only afterwards.
  char pattern[] = "/tmp/felt-test-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

// previous_ is taken in the initializer, before the change, so if the change throws nothing needs
// undoing.
ScopedWorkingDirectory::ScopedWorkingDirectory(const std::string& path)
    : previous_(std::filesystem::current_path().string()) {
  std::filesystem::current_path(path);
}

ScopedWorkingDirectory::~ScopedWorkingDirectory() { std::filesystem::current_path(previous_); }

// A missing file yields an empty string without an exception, because the stream's state is never
// checked.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  // trunc replaces any earlier content; a failure to open or write is not reported.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool file_exists(const std::string& path) { return std::filesystem::exists(path); }

// The iterator throws filesystem_error when the directory cannot be opened, and the names are
// sorted because the iteration order is unspecified.
std::vector<std::string> directory_names(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool is_failure_report(const std::string& output, const std::string& text,
                       const std::string& module) {
  const std::string head = "\r\n" + text + " in module " + module + " at address ";
  const std::regex location("[0-9A-F]{4}:[0-9A-F]{4}\r\n");
  // The 11 is the location's length, four hex digits, a colon, four hex digits and CR LF, so the
  // size test rejects wrong lengths before the regex runs; for example "...at address
  // 0A1F:0010\r\n" matches, but lowercase hex does not.
  return output.size() == head.size() + 11 && output.compare(0, head.size(), head) == 0 &&
         std::regex_match(output.substr(head.size()), location);
}

bool is_fresh_player_file(const std::string& bytes) {
  // The backreference \1 makes the date in the record equal the date on the second line; the
  // digits are matched by shape only, so 99-99-0000 would pass.
  static const std::regex kFresh(
      " 1 \r\n(\\d\\d-\\d\\d-\\d{4})\r\n 1 \r\n\"\",\"The House\",\"\\1\",1000\r\n");
  return std::regex_match(bytes, kFresh);
}

namespace {

// Soft and hard limits are both set, so the program cannot raise them back; a failure exits with
// 125, and _exit skips the atexit handlers and stdio buffers copied from the parent.
void set_limit(int resource, std::size_t value) {
  if (value == 0) return;
  struct rlimit limit {};
  limit.rlim_cur = value;
  limit.rlim_max = value;
  if (::setrlimit(resource, &limit) != 0) ::_exit(125);
}

// In a forked child: standard input and output from `in` and `out`, the
// working directory, the limits, then the program. Never returns.
[[noreturn]] void exec_in_child(const std::string& directory, const std::string& program,
                                const std::vector<std::string>& args, int in, int out,
                                const ChildLimits& limits) {
  ::dup2(in, 0);
  ::dup2(out, 1);
  ::close(in);
  ::close(out);
  // The child's exit codes 125, 126 and 127 let a test tell a limit, chdir or exec failure apart
  // by its status.
  if (::chdir(directory.c_str()) != 0) ::_exit(126);
  set_limit(RLIMIT_AS, limits.address_space_bytes);
  set_limit(RLIMIT_FSIZE, limits.file_size_bytes);
  set_limit(RLIMIT_CPU, static_cast<std::size_t>(limits.cpu_seconds));
  // words[0] is both the name execvp searches for and the program's argv[0].
  std::vector<std::string> words = {program};
  words.insert(words.end(), args.begin(), args.end());
#ifdef FELT_TEST_EMULATOR
  // A cross build's programs run under the same emulator as the tests:
  // "qemu-arm", or with options, split at its blanks. A host tool that
  // starts one of them (sh, env, prlimit, setpriv) is this machine's own,
  // so the emulator goes in front of the program it is handed instead.
  std::vector<std::string> emulator;
  // The macro's words, split at whitespace, are put in front of the first word whose basename
  // names one of the tools; for example {"env","X=1","/b/feltrank","a"} becomes
  // {"env","X=1","qemu-arm","/b/feltrank","a"}.
  std::istringstream split(FELT_TEST_EMULATOR);
  for (std::string word; split >> word;) emulator.push_back(word);
  auto under_test = std::find_if(words.begin(), words.end(), [](const std::string& word) {
    // When there is no slash, rfind gives npos, and npos + 1 wraps to 0, so the whole word is
    // compared.
    std::string name = word.substr(word.rfind('/') + 1);
    return name == "feltrank" || name == "feltconf" || name == "feltwipe";
  });
  // With no tool among the words, the emulator goes in front of the whole command.
  if (under_test == words.end()) under_test = words.begin();
  words.insert(under_test, emulator.begin(), emulator.end());
#endif
  // argv points into the strings of words, so words must outlive execvp, which also needs the
  // trailing nullptr.
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  ::execvp(argv[0], argv.data());
  ::_exit(127);
}

}  // namespace

RunResult run_program_in(const std::string& directory, const std::string& program,
                         const std::vector<std::string>& args, const std::string& input) {
  int in_pipe[2];
  int out_pipe[2];
  // Both pipes exist before the fork, so the child inherits the ends it keeps.
  if (::pipe(in_pipe) != 0 || ::pipe(out_pipe) != 0) throw std::runtime_error("pipe failed");
  pid_t child = ::fork();
  if (child == 0) {
    ::close(in_pipe[1]);
    ::close(out_pipe[0]);
    // An empty ChildLimits leaves every limit as the parent had it.
    exec_in_child(directory, program, args, in_pipe[0], out_pipe[1], ChildLimits{});
  }
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  // Feed the input while reading the output, so neither pipe fills up.
  std::string output;
  std::size_t fed = 0;
  // With no input the write end closes at once, so the child's first read sees end of file.
  if (input.empty()) ::close(in_pipe[1]);
  bool in_open = !input.empty();
  ::signal(SIGPIPE, SIG_IGN);
  for (;;) {
    if (in_open) {
      // With SIGPIPE ignored, a child that exits without reading makes write fail with EPIPE
      // instead of killing the test, and a negative n closes the input.
      ssize_t n = ::write(in_pipe[1], input.data() + fed, input.size() - fed);
      if (n > 0) fed += static_cast<std::size_t>(n);
      if (n < 0 || fed == input.size()) {
        ::close(in_pipe[1]);
        in_open = false;
      }
    }
    char buffer[4096];
    ssize_t n = ::read(out_pipe[0], buffer, sizeof buffer);
    // read returns 0 once every copy of the output pipe's write end is closed, normally when the
    // child exits; any input not yet fed is then dropped.
    if (n <= 0) break;
    output.append(buffer, static_cast<std::size_t>(n));
  }
  // The input is still open here when the child's output ended before it took all the input.
  if (in_open) ::close(in_pipe[1]);
  ::close(out_pipe[0]);
  int raw = 0;
  ::waitpid(child, &raw, 0);
  // A normal exit gives its exit code; a signal gives 128 plus its number, for example SIGKILL (9)
  // gives 137.
  int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return {output, status};
}

RunWithErrors run_program_with_errors(const std::string& directory, const std::string& program,
                                      const std::vector<std::string>& args,
                                      const std::string& input) {
  // The child inherits standard error: point ours at a file for the run.
  char pattern[] = "/tmp/felt-stderr-XXXXXX";
  // mkstemp creates and opens the file; the saved dup of fd 2 is what gets restored, and the
  // file's own descriptor is closed because fd 2 now holds it.
  int file = ::mkstemp(pattern);
  if (file < 0) throw std::runtime_error("mkstemp failed");
  int saved = ::dup(2);
  ::dup2(file, 2);
  ::close(file);
  // The child inherits fd 2 at fork; this process's own writes to standard error during the run
  // land in the file too.
  RunWithErrors result{run_program_in(directory, program, args, input), ""};
  ::dup2(saved, 2);
  ::close(saved);
  // The file is read by name after fd 2 is restored, then unlinked.
  result.errors = read_file(pattern);
  ::unlink(pattern);
  return result;
}

RunResult run_program_limited(const std::string& directory, const std::string& program,
                              const std::vector<std::string>& args, const ChildLimits& limits) {
  int out_pipe[2];
  if (::pipe(out_pipe) != 0) throw std::runtime_error("pipe failed");
  pid_t child = ::fork();
  if (child == 0) {
    ::close(out_pipe[0]);
    // Standard input is /dev/null, so the program sees end of file at once.
    exec_in_child(directory, program, args, ::open("/dev/null", O_RDONLY), out_pipe[1], limits);
  }
  ::close(out_pipe[1]);
  std::string output;
  char buffer[4096];
  // With no input to feed, a plain read loop until end of file cannot stall on a full pipe.
  for (ssize_t n; (n = ::read(out_pipe[0], buffer, sizeof buffer)) > 0;) {
    output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out_pipe[0]);
  int raw = 0;
  ::waitpid(child, &raw, 0);
  int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return {output, status};
}

void FaultySystem::fail_call(int n, int error, bool short_write) {
  // Calls are counted across all kinds, and calls_ is at least 1 when compared, so n = 0 never
  // fires.
  fail_at_ = n;
  error_ = error;
  short_write_ = short_write;
}

void FaultySystem::fail_nth_of(const std::string& kind, int n, int error, bool short_write) {
  nth_kind_ = kind;
  nth_ = n;
  // The count restarts here, so n counts calls of that kind made after this one.
  nth_seen_ = 0;
  nth_error_ = error;
  nth_short_ = short_write;
}

void FaultySystem::fail_every(const std::string& kind, int error) {
  fail_kind_ = kind;
  fail_kind_error_ = error;
}

void FaultySystem::pretend_terminals(bool in, bool out) {
  pretend_ = true;
  in_terminal_ = in;
  out_terminal_ = out;
}

// Precedence: a fail_every kind wins, then the nth of a kind, then the overall call number; for
// example fail_call(3, EIO) with calls open, read, write fails that write with EIO. short_now_ is
// cleared first so only the flagged call is short.
int FaultySystem::check(const std::string& kind) {
  log.push_back(kind);
  ++calls_;
  short_now_ = false;
  if (kind == fail_kind_) return fail_kind_error_;
  if (kind == nth_kind_ && ++nth_seen_ == nth_) {
    if (!nth_short_) return nth_error_;
    short_now_ = true;
    return 0;
  }
  if (calls_ != fail_at_) return 0;
  if (short_write_) {
    short_now_ = true;
    return 0;
  }
  return error_;
}

int FaultySystem::open_for_reading(const std::string& path) {
  int error = check("open");
  // A fault skips the real call and returns the negated errno in its place.
  return error != 0 ? -error : System::open_for_reading(path);
}

int FaultySystem::open_for_writing(const std::string& path) {
  int error = check("open");
  return error != 0 ? -error : System::open_for_writing(path);
}

int FaultySystem::create_file(const std::string& path) {
  int error = check("create");
  return error != 0 ? -error : System::create_file(path);
}

long FaultySystem::read(int fd, void* buffer, std::size_t count) {
  int error = check("read");
  return error != 0 ? -error : System::read(fd, buffer, count);
}

long FaultySystem::write(int fd, const void* buffer, std::size_t count) {
  // Console writes are not faulted: they are how failures are reported.
  if (fd == os::kStdout) return System::write(fd, buffer, count);
  int error = check("write");
  if (error != 0) return -error;
  // A short write halves what is offered: 10 bytes become 5, and 1 byte becomes 0.
  if (short_now_ && count > 0) count = count / 2;
  long written = System::write(fd, buffer, count);
  // The size recorded is the one actually offered, after any halving.
  if (written >= 0) write_sizes.push_back(count);
  return written;
}

int FaultySystem::truncate(int fd) {
  int error = check("truncate");
  return error != 0 ? -error : System::truncate(fd);
}

int FaultySystem::close(int fd) {
  int error = check("close");
  if (error != 0) {
    System::close(fd);  // the descriptor is gone either way, as on Linux
    return -error;
  }
  return System::close(fd);
}

int FaultySystem::kind_of(int fd, os::FileKind& kind) {
  int error = check("kind_of");
  return error != 0 ? -error : System::kind_of(fd, kind);
}

int FaultySystem::kind_of_path(const std::string& path, os::FileKind& kind) {
  int error = check("kind_of_path");
  return error != 0 ? -error : System::kind_of_path(path, kind);
}

int FaultySystem::list_directory(const std::string& path, std::vector<std::string>& names) {
  int error = check("list_directory");
  return error != 0 ? -error : System::list_directory(path, names);
}

int FaultySystem::working_directory(std::string& path) {
  int error = check("working_directory");
  return error != 0 ? -error : System::working_directory(path);
}

int FaultySystem::link_count(int fd) {
  int error = check("link_count");
  return error != 0 ? -error : System::link_count(fd);
}

int FaultySystem::final_path(int fd, const std::string& path, std::string& final) {
  int error = check("final_path");
  return error != 0 ? -error : System::final_path(fd, path, final);
}

int FaultySystem::create_new_file(const std::string& path) {
  int error = check("create_new");
  return error != 0 ? -error : System::create_new_file(path);
}

int FaultySystem::copy_attributes(int from, int to) {
  int error = check("copy_attributes");
  return error != 0 ? -error : System::copy_attributes(from, to);
}

int FaultySystem::flush(int fd) {
  int error = check("flush");
  return error != 0 ? -error : System::flush(fd);
}

int FaultySystem::flush_directory(const std::string& path) {
  int error = check("flush_directory");
  return error != 0 ? -error : System::flush_directory(path);
}

int FaultySystem::replace_file(const std::string& from, const std::string& to) {
  int error = check("replace");
  return error != 0 ? -error : System::replace_file(from, to);
}

int FaultySystem::remove_file(const std::string& path) {
  int error = check("remove");
  return error != 0 ? -error : System::remove_file(path);
}

int FaultySystem::seconds_since_change(const std::string& path, long long& seconds) {
  int error = check("age");
  return error != 0 ? -error : System::seconds_since_change(path, seconds);
}

bool FaultySystem::is_terminal(int fd) {
  // Only standard input and output are pretended; other descriptors still ask the real system.
  if (pretend_ && fd == os::kStdin) return in_terminal_;
  if (pretend_ && fd == os::kStdout) return out_terminal_;
  return System::is_terminal(fd);
}

// While pretending, raw mode reports success without touching the real terminal.
int FaultySystem::enter_raw_mode(int fd) { return pretend_ ? 0 : System::enter_raw_mode(fd); }

void FaultySystem::restore_terminal() {
  if (!pretend_) System::restore_terminal();
}

void FaultySystem::discard_typed_ahead(int fd) {
  if (!pretend_) System::discard_typed_ahead(fd);
}

CapturedStdout::CapturedStdout() {
  // The file loses its name at once: nothing is left in /tmp, however the
  // process ends (a forked child killed in a sweep included).
  char pattern[] = "/tmp/felt-stdout-XXXXXX";
  file_ = ::mkstemp(pattern);
  if (file_ < 0) throw std::runtime_error("mkstemp failed");
  ::unlink(pattern);
  ::fflush(stdout);
  // stdout is flushed before the swap, so earlier buffered output goes to the real console and is
  // not captured.
  saved_ = ::dup(1);
  ::dup2(file_, 1);
}

// The first call restores fd 1; later calls read the same file again from the start.
std::string CapturedStdout::take() {
  if (!done_) {
    ::fflush(stdout);
    ::dup2(saved_, 1);
    ::close(saved_);
    done_ = true;
  }
  std::string bytes;
  char block[4096];
  for (off_t at = 0;;) {
    // pread leaves the file offset untouched, so reading here does not move the position shared
    // with the duplicate descriptor.
    ssize_t n = ::pread(file_, block, sizeof block, at);
    if (n <= 0) break;
    bytes.append(block, static_cast<std::size_t>(n));
    at += n;
  }
  return bytes;
}

CapturedStdout::~CapturedStdout() {
  // The destructor restores fd 1 even when take was never called.
  if (!done_) take();
  ::close(file_);
}

ScopedStdin::ScopedStdin(const std::string& bytes) {
  int ends[2];
  if (::pipe(ends) != 0) throw std::runtime_error("pipe failed");
  // Small inputs only: the whole of it must fit in the pipe at once.
  if (::write(ends[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("pipe write failed");
  }
  ::close(ends[1]);
  saved_ = ::dup(0);
  ::dup2(ends[0], 0);
  ::close(ends[0]);
}

ScopedStdin::~ScopedStdin() {
  ::dup2(saved_, 0);
  ::close(saved_);
}

// file_ is declared before saved_, so it is created before fd 2 is saved; tmpfile's file is
// deleted when it is closed.
CapturedStderr::CapturedStderr() : file_(std::tmpfile()), saved_(::dup(2)) {
  ::dup2(::fileno(file_), 2);
}

CapturedStderr::~CapturedStderr() {
  ::dup2(saved_, 2);
  ::close(saved_);
  std::fclose(file_);
}

std::string CapturedStderr::text() {
  std::fflush(file_);
  std::string bytes;
  // Writes arrive through fd 2, not through file_'s buffer, and rewind makes each call read the
  // whole file from its start.
  std::rewind(file_);
  for (int c; (c = std::fgetc(file_)) != EOF;) bytes += static_cast<char>(c);
  return bytes;
}

}  // namespace felt::testing
