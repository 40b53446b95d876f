// The fault-injection sweep: each program runs once normally on a
// representative directory, in-process, with every operating-system call
// counted; then once for every call and every errno class of the platform
// decisions, with that one call failing. Every run must end in the failure
// that the errno table names, with exit status 1, or, where the call's
// refusal only changes how a file is written (in place, or copied back),
// run to its normal end. After a failure every file is the normal run's or
// as it was before (a file that did not exist: missing or empty), and no
// new file is left beside one. The same holds after a kill right after each
// call, where a new file may be left for a later run to remove, and when
// every rename is refused and the new bytes are copied in place. Under the
// sanitizer build any memory fault on these paths ends the test binary.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "common/console/keyboard.h"
#include "common/program/command_line.h"
#include "common/program/program_frame.h"
#include "rank/feltrank.h"
#include "setup/feltconf.h"
#include "tests/numbered_player_file.h"
#include "tests/test_util.h"
#include "wipe/feltwipe.h"

namespace felt::testing {
namespace {

namespace fs = std::filesystem;

// What a counted call does, as far as the errno table is concerned.
enum class Call {
  kOpenInput,     // opening an existing file for reading
  kOpenOutput,    // opening an existing file for writing
  kCreate,        // creating a missing output file
  kLookupInput,   // reading a directory on the way to a file to read
  kLookupOutput,  // ... to a file to write
  kKindOfInput,   // asking what an opened file is
  kKindOfOutput,
  kWorkingDirectory,  // the current directory of drive C:
  kRead,
  kConsoleRead,  // a key from redirected standard input
  kWrite,
  kTruncate,
  kClose,
  // Replacing a file whole.
  kLinkCount,       // how many names the old file has
  kFinalPath,       // where its entry leads
  kListLeftovers,   // looking for new files that killed runs left
  kAge,             // how old such a file is
  kCreateNew,       // making the new file beside the old one
  kCopyAttributes,  // giving it the old file's owner, mode, ACL, attributes
  kFlush,
  kFlushDirectory,
  kReplace,       // the rename
  kRemove,        // removing the new file
  kCopyBackOpen,  // opening either file again to copy the new bytes in place
};

const char* call_name(Call call) {
  switch (call) {
    case Call::kOpenInput:
      return "open for input";
    case Call::kOpenOutput:
      return "open for output";
    case Call::kCreate:
      return "create";
    case Call::kLookupInput:
      return "lookup for input";
    case Call::kLookupOutput:
      return "lookup for output";
    case Call::kKindOfInput:
      return "kind of input file";
    case Call::kKindOfOutput:
      return "kind of output file";
    case Call::kWorkingDirectory:
      return "working directory";
    case Call::kRead:
      return "read";
    case Call::kConsoleRead:
      return "console read";
    case Call::kWrite:
      return "write";
    case Call::kTruncate:
      return "truncate";
    case Call::kClose:
      return "close";
    case Call::kLinkCount:
      return "link count";
    case Call::kFinalPath:
      return "final path";
    case Call::kListLeftovers:
      return "list leftovers";
    case Call::kAge:
      return "age of a leftover";
    case Call::kCreateNew:
      return "create the new file";
    case Call::kCopyAttributes:
      return "copy attributes";
    case Call::kFlush:
      return "flush";
    case Call::kFlushDirectory:
      return "flush the directory";
    case Call::kReplace:
      return "replace";
    case Call::kRemove:
      return "remove";
    case Call::kCopyBackOpen:
      return "open to copy back";
  }
  return "?";
}

constexpr int kShortWrite = -1;  // stands in the errno column for a short write

const char* const kPathNotFound = "Path not found";
const char* const kAccess = "Path/File access error";
const char* const kDenied = "Permission denied";
const char* const kFileNotFound = "File not found";
const char* const kTooMany = "Too many files";
const char* const kDiskFull = "Disk full";
const char* const kDeviceIo = "Device I/O error";
const char* const kUnavailable = "Device unavailable";

// The decisions' errno table, one row for every errno of each class and one
// for an errno that it does not name ("anything else"). Open for input and
// open or create for output are its first two columns; looking up the
// directories and asking what the opened file is belong to the open. A
// write-out, a truncation (the first write-out of a file being replaced)
// and a close are the third column; so is a read, which the table does not
// name. The files here are disk files, so a blank in the third column, like
// "anything else", is "Path/File access error".
struct ErrnoRow {
  int error;
  const char* open_input;
  const char* open_output;
  const char* write_out;
};

const ErrnoRow kErrnoTable[] = {
    // ENOENT on opening the file itself; on a directory it is Path not found.
    {ENOENT, kFileNotFound, kPathNotFound, kAccess},
    {ENOTDIR, kPathNotFound, kPathNotFound, kAccess},
    {EACCES, kAccess, kAccess, kAccess},
    {EPERM, kAccess, kAccess, kAccess},
    {EISDIR, kAccess, kAccess, kAccess},
    {EROFS, kDenied, kDenied, kDenied},
    {ETXTBSY, kDenied, kDenied, kDenied},
    {EBUSY, kDenied, kDenied, kDenied},
    {EMFILE, kFileNotFound, kTooMany, kAccess},
    {ENFILE, kFileNotFound, kTooMany, kAccess},
    {ENOSPC, kFileNotFound, kTooMany, kDiskFull},
    {EDQUOT, kFileNotFound, kTooMany, kDiskFull},
    {EFBIG, kFileNotFound, kTooMany, kDiskFull},
    {EIO, kDeviceIo, kDeviceIo, kDeviceIo},
    {ENXIO, kUnavailable, kUnavailable, kDeviceIo},
    {ENODEV, kUnavailable, kUnavailable, kDeviceIo},
    {EINVAL, kFileNotFound, kTooMany, kAccess},  // anything else
};

const ErrnoRow& row_of(int error) {
  for (const ErrnoRow& row : kErrnoTable) {
    if (row.error == error) return row;
  }
  std::abort();  // every swept errno has its row
}

const char* open_input_failure(int error) { return row_of(error).open_input; }
const char* open_output_failure(int error) { return row_of(error).open_output; }
const char* write_out_failure(int error) {
  return error == kShortWrite ? kDiskFull : row_of(error).write_out;
}

// Stands for "the run goes on to its normal end" where a failure text is
// expected.
const char* const kRunsOn = "";

// The failure text that failing `call` with `error` must give, kRunsOn when
// the refusal only changes how the file is written, or nullptr when the
// combination is not swept.
const char* expected_failure(Call call, int error) {
  switch (call) {
    case Call::kOpenInput:
      return error == kShortWrite ? nullptr : open_input_failure(error);
    case Call::kLookupInput:
      if (error == ENOENT) return kPathNotFound;  // a directory on the way vanished
      return error == kShortWrite ? nullptr : open_input_failure(error);
    case Call::kKindOfInput:
      // An open descriptor has no path left to be missing.
      if (error == ENOENT || error == ENOTDIR) return nullptr;
      return error == kShortWrite ? nullptr : open_input_failure(error);
    case Call::kOpenOutput:
      // A file that vanishes between the lookup and the open is created
      // instead; the fake system cannot make it vanish.
      if (error == ENOENT) return nullptr;
      return error == kShortWrite ? nullptr : open_output_failure(error);
    case Call::kKindOfOutput:
      if (error == ENOENT || error == ENOTDIR) return nullptr;
      return error == kShortWrite ? nullptr : open_output_failure(error);
    case Call::kCreate:
    case Call::kLookupOutput:
      return error == kShortWrite ? nullptr : open_output_failure(error);
    case Call::kWorkingDirectory:
      // No current directory: there is no drive C: to speak of.
      return error == kShortWrite ? nullptr : kUnavailable;
    case Call::kRead:
      // Only what a read of a disk file can answer.
      if (error != EIO && error != EISDIR && error != EINVAL) return nullptr;
      return write_out_failure(error);
    case Call::kConsoleRead:
      // The keyboard is a device: whatever refuses its read is a device
      // error, as on any device channel.
      if (error != EIO && error != EISDIR && error != EINVAL) return nullptr;
      return kDeviceIo;
    case Call::kWrite:
      return write_out_failure(error);
    case Call::kListLeftovers:
    case Call::kAge:
      // Looking for leftovers is best effort: a later run looks again.
      return error == kShortWrite ? nullptr : kRunsOn;
    case Call::kCreateNew:
      // The directory refuses the new file: the old one is written in place.
      if (error == EACCES || error == EPERM || error == EROFS) return kRunsOn;
      return error == kShortWrite ? nullptr : write_out_failure(error);
    case Call::kCopyAttributes:
      // An owner or attribute that cannot be given: written in place.
      if (error == EACCES || error == EPERM) return kRunsOn;
      return error == kShortWrite ? nullptr : write_out_failure(error);
    case Call::kReplace:
      // A refused rename: the new bytes are copied into the old file.
      if (error == EACCES || error == EPERM || error == EBUSY) return kRunsOn;
      return error == kShortWrite ? nullptr : write_out_failure(error);
    case Call::kTruncate:
    case Call::kClose:
    case Call::kLinkCount:
    case Call::kFinalPath:
    case Call::kFlush:
    case Call::kFlushDirectory:
    case Call::kRemove:
    case Call::kCopyBackOpen:
      return error == kShortWrite ? nullptr : write_out_failure(error);
  }
  return nullptr;
}

// A faulty system that also remembers what each counted call was for, and
// can kill the process right after call number `kill_after`.
class SweepSystem : public FaultySystem {
 public:
  struct Record {
    std::string kind;  // as FaultySystem logs it
    std::optional<Call> call;
    std::string path;  // the host file, where one is known
  };
  std::vector<Record> records;
  int kill_after = 0;
  // Called with the new file's and the target's host paths just before a
  // rename reaches the system.
  std::function<void(const std::string&, const std::string&)> before_replace;

  int open_for_reading(const std::string& path) override {
    return note_open(FaultySystem::open_for_reading(path), path, Call::kOpenInput);
  }
  int open_for_writing(const std::string& path) override {
    return note_open(FaultySystem::open_for_writing(path), path, Call::kOpenOutput);
  }
  int create_file(const std::string& path) override {
    return note_open(FaultySystem::create_file(path), path, Call::kCreate);
  }
  long read(int fd, void* buffer, std::size_t count) override {
    std::size_t before = log.size();
    long n = FaultySystem::read(fd, buffer, count);
    note(before, fd == os::kStdin ? Call::kConsoleRead : Call::kRead, path_of(fd));
    return n;
  }
  long write(int fd, const void* buffer, std::size_t count) override {
    std::size_t before = log.size();
    long n = FaultySystem::write(fd, buffer, count);
    note(before, Call::kWrite, path_of(fd));
    return n;
  }
  int truncate(int fd) override {
    std::size_t before = log.size();
    int result = FaultySystem::truncate(fd);
    note(before, Call::kTruncate, path_of(fd));
    return result;
  }
  int close(int fd) override {
    std::size_t before = log.size();
    std::string path = path_of(fd);
    int result = FaultySystem::close(fd);
    open_files_.erase(fd);
    note(before, Call::kClose, path);
    return result;
  }
  int kind_of(int fd, os::FileKind& kind) override {
    std::size_t before = log.size();
    int result = FaultySystem::kind_of(fd, kind);
    note(before, std::nullopt, path_of(fd));  // input or output: settled later
    return result;
  }
  int kind_of_path(const std::string& path, os::FileKind& kind) override {
    std::size_t before = log.size();
    int result = FaultySystem::kind_of_path(path, kind);
    note(before, std::nullopt, path);
    return result;
  }
  int list_directory(const std::string& path, std::vector<std::string>& names) override {
    std::size_t before = log.size();
    int result = FaultySystem::list_directory(path, names);
    // Right after the old file's final path: the look for leftovers.
    bool leftovers = !records.empty() && records.back().call == Call::kFinalPath;
    note(before, leftovers ? std::optional(Call::kListLeftovers) : std::nullopt, path);
    return result;
  }
  int working_directory(std::string& path) override {
    std::size_t before = log.size();
    int result = FaultySystem::working_directory(path);
    note(before, Call::kWorkingDirectory, "");
    return result;
  }
  int link_count(int fd) override {
    std::size_t before = log.size();
    int result = FaultySystem::link_count(fd);
    note(before, Call::kLinkCount, path_of(fd));
    return result;
  }
  int final_path(int fd, const std::string& path, std::string& final) override {
    std::size_t before = log.size();
    int result = FaultySystem::final_path(fd, path, final);
    note(before, Call::kFinalPath, path);
    return result;
  }
  int create_new_file(const std::string& path) override {
    std::size_t before = log.size();
    int fd = FaultySystem::create_new_file(path);
    if (fd >= 0) open_files_[fd] = path;
    note(before, Call::kCreateNew, path);
    return fd;
  }
  int copy_attributes(int from, int to) override {
    std::size_t before = log.size();
    int result = FaultySystem::copy_attributes(from, to);
    note(before, Call::kCopyAttributes, path_of(to));
    return result;
  }
  int flush(int fd) override {
    std::size_t before = log.size();
    int result = FaultySystem::flush(fd);
    note(before, Call::kFlush, path_of(fd));
    return result;
  }
  int flush_directory(const std::string& path) override {
    std::size_t before = log.size();
    int result = FaultySystem::flush_directory(path);
    note(before, Call::kFlushDirectory, path);
    return result;
  }
  int replace_file(const std::string& from, const std::string& to) override {
    if (before_replace) before_replace(from, to);
    std::size_t before = log.size();
    int result = FaultySystem::replace_file(from, to);
    note(before, Call::kReplace, to);
    return result;
  }
  int remove_file(const std::string& path) override {
    std::size_t before = log.size();
    int result = FaultySystem::remove_file(path);
    note(before, Call::kRemove, path);
    return result;
  }
  int seconds_since_change(const std::string& path, long long& seconds) override {
    std::size_t before = log.size();
    int result = FaultySystem::seconds_since_change(path, seconds);
    note(before, Call::kAge, path);
    return result;
  }
  os::LocalDate local_date() override { return {2026, 2, 14}; }

  // The files opened and not closed again.
  std::size_t files_left_open() const { return open_files_.size(); }

  // Gives every lookup the mode of the open that it serves (the next one),
  // every question about an opened file the mode of the open before, and
  // the opens of a copy back (after a refused rename) their own kind.
  void settle_modes() {
    std::optional<bool> output;
    for (std::size_t i = records.size(); i-- > 0;) {
      Record& record = records[i];
      if (record.call == Call::kOpenInput) output = false;
      if (record.call == Call::kOpenOutput || record.call == Call::kCreate) output = true;
      if (!record.call && record.kind != "kind_of") {
        ASSERT_TRUE(output.has_value()) << "a lookup serves no open: call " << i + 1;
        record.call = *output ? Call::kLookupOutput : Call::kLookupInput;
      }
    }
    bool copying_back = false;
    for (std::size_t i = 0; i < records.size(); ++i) {
      Record& record = records[i];
      if (record.call == Call::kReplace) copying_back = true;
      if (record.call == Call::kRemove || record.call == Call::kFlushDirectory) {
        copying_back = false;
      }
      if (copying_back && (record.call == Call::kOpenInput || record.call == Call::kOpenOutput)) {
        record.call = Call::kCopyBackOpen;
        continue;
      }
      if (record.call == Call::kOpenInput) output = false;
      if (record.call == Call::kOpenOutput || record.call == Call::kCreate) output = true;
      if (!record.call) record.call = *output ? Call::kKindOfOutput : Call::kKindOfInput;
    }
  }

 private:
  int note_open(int fd, const std::string& path, Call call) {
    records.push_back({log.back(), call, path});
    if (fd >= 0) open_files_[fd] = path;
    kill_now();
    return fd;
  }
  void note(std::size_t log_before, std::optional<Call> call, const std::string& path) {
    if (log.size() > log_before) records.push_back({log.back(), call, path});
    kill_now();
  }
  void kill_now() {
    if (kill_after != 0 && calls() == kill_after) ::raise(SIGKILL);
  }
  std::string path_of(int fd) const {
    auto found = open_files_.find(fd);
    return found == open_files_.end() ? "" : found->second;
  }
  std::map<int, std::string> open_files_;
};

using Files = std::map<std::string, std::string>;  // name in the directory -> bytes

Files files_in(const std::string& directory) {
  Files files;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), directory).string()] = read_file(entry.path().string());
    }
  }
  return files;
}

// A new file made beside an old one: ".BULL.ASC.4711.new", in any directory.
bool is_new_file(const std::string& name) {
  return fs::path(name).filename().string().starts_with(".");
}

struct Program {
  const char* name;
  const ProgramInfo& info;
  void (*main_routine)();
  std::string command_tail;
  Files setup;             // the directory's files before the run
  std::string input = "";  // redirected standard input
};

struct Run {
  int status = 0;
  bool killed = false;
  std::string output;
  Files files;
  SweepSystem system;
};

// Runs `program` in-process in a fresh directory holding its setup files,
// with `prepare` arming the fault; with `kill_after`, in a child process
// that the system kills right after that call.
void run_once(const Program& program, Run& run, const std::function<void(SweepSystem&)>& prepare,
              int kill_after = 0) {
  TempDir dir;
  for (const auto& [name, bytes] : program.setup) {
    fs::create_directories(fs::path(dir.file(name)).parent_path());
    write_file(dir.file(name), bytes);
  }
  ScopedWorkingDirectory in_dir(dir.path());
  run.system.pretend_terminals(false, false);
  prepare(run.system);
  set_command_tail(program.command_tail);
  pid_t child = kill_after != 0 ? ::fork() : 0;
  if (child == 0) {
    run.system.kill_after = kill_after;
    ScopedStdin input(program.input);
    keyboard_reset();
    ScopedSystem scoped(run.system);
    CapturedStdout captured;
    run.status = run_program(program.info, program.main_routine);
    run.output = captured.take();
    keyboard_reset();
    if (kill_after != 0) ::_exit(run.status);
  } else {
    int status = 0;
    ::waitpid(child, &status, 0);
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  run.files = files_in(dir.path());
  // Host paths in the records become names relative to the directory.
  std::string prefix = fs::canonical(dir.path()).string() + "/";
  for (auto& record : run.system.records) {
    if (record.path.rfind(prefix, 0) == 0) record.path.erase(0, prefix.size());
  }
}

// The index (from 1) of the last counted call on each file in the normal
// run: a fault after it finds the file finished.
std::map<std::string, int> last_calls(const SweepSystem& system) {
  std::map<std::string, int> last;
  for (std::size_t i = 0; i < system.records.size(); ++i) {
    if (!system.records[i].path.empty()) last[system.records[i].path] = static_cast<int>(i) + 1;
  }
  return last;
}

std::string describe(int call, const SweepSystem::Record& record, int error) {
  std::string text = "call " + std::to_string(call) + " (" + record.kind + ", " +
                     call_name(*record.call) + ", " + record.path + ") failing with ";
  return text + (error == kShortWrite ? "a short write" : std::strerror(error));
}

// After a run that the fault or a kill at `call` ended: every file the
// normal run finished before the call is the normal run's; every other is
// as it was before or the normal run's, a file that did not exist missing
// or empty; with `in_place` (the new bytes being copied in), the start of
// the normal run's too. New files beside old ones are left only where
// `leftovers_allowed`.
void expect_whole_or_untouched(const Program& program, const Run& normal, const Run& run, int call,
                               bool in_place, bool leftovers_allowed) {
  std::map<std::string, int> last = last_calls(normal.system);
  std::set<std::string> names;
  for (const auto& [name, bytes] : run.files) names.insert(name);
  for (const auto& [name, bytes] : normal.files) names.insert(name);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    auto now = run.files.find(name);
    auto before = program.setup.find(name);
    auto finished = normal.files.find(name);
    if (is_new_file(name)) {
      EXPECT_TRUE(leftovers_allowed) << "a new file was left beside the old one";
      continue;
    }
    if (finished == normal.files.end()) {
      ADD_FAILURE() << "a file that the normal run does not make";
    } else if (last.count(name) && last[name] < call) {
      EXPECT_TRUE(now != run.files.end() && now->second == finished->second)
          << "a finished file changed";
    } else if (now == run.files.end()) {
      EXPECT_EQ(before, program.setup.end()) << "an old file vanished";
    } else if (now->second != finished->second) {
      std::string old = before == program.setup.end() ? "" : before->second;
      bool started = in_place && finished->second.rfind(now->second, 0) == 0;
      EXPECT_TRUE(now->second == old || started) << "neither old nor new: " << now->second;
    }
  }
}

struct SweepCount {
  int runs = 0;
  int calls = 0;
};

// The whole sweep for one program; gives the number of faulted runs. With
// `copy_back`, every rename is refused, as a file mounted on its own
// refuses it.
SweepCount sweep(const Program& program, bool copy_back = false) {
  auto arm = [copy_back](SweepSystem& system) {
    if (copy_back) system.fail_every("replace", EXDEV);
  };
  Run normal;
  run_once(program, normal, arm);
  EXPECT_EQ(normal.status, 0) << normal.output;
  EXPECT_EQ(normal.system.files_left_open(), 0u);
  normal.system.settle_modes();
  EXPECT_EQ(normal.system.records.size(), static_cast<std::size_t>(normal.system.calls()))
      << "every counted call is recorded";
  for (const auto& [name, bytes] : normal.files) EXPECT_FALSE(is_new_file(name)) << name;
  // What the normal run showed up to the fault, then the one report.
  const std::regex report_form(std::string("([\\s\\S]*)\r\n(.*) in module ") +
                               std::string(program.info.module_name) +
                               " at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");

  SweepCount count;
  count.calls = normal.system.calls();
  std::vector<int> errors;
  for (const ErrnoRow& row : kErrnoTable) errors.push_back(row.error);
  errors.push_back(kShortWrite);
  for (int call = 1; call <= normal.system.calls(); ++call) {
    const SweepSystem::Record& record = normal.system.records[call - 1];
    // Refused every time: failing it once more changes nothing.
    if (copy_back && record.call == Call::kReplace) continue;
    for (int error : errors) {
      const char* expected = expected_failure(*record.call, error);
      if (expected == nullptr) continue;
      if (error == kShortWrite && record.kind != "write") continue;
      // A directory that cannot be listed is searched for the name instead,
      // which the real directory then answers: the run goes on.
      if (error == EACCES && record.kind == "list_directory" &&
          record.call != Call::kListLeftovers) {
        continue;
      }
      SCOPED_TRACE(describe(call, record, error));
      ++count.runs;
      Run faulted;
      run_once(program, faulted, [&](SweepSystem& system) {
        arm(system);
        system.fail_call(call, error == kShortWrite ? 0 : error, error == kShortWrite);
      });
      EXPECT_EQ(faulted.system.files_left_open(), 0u) << "a descriptor was never closed";
      if (expected == kRunsOn) {
        EXPECT_EQ(faulted.status, 0) << faulted.output;
        EXPECT_EQ(faulted.output, normal.output);
        EXPECT_EQ(faulted.files, normal.files);
        if (::testing::Test::HasFailure()) return count;
        continue;
      }
      EXPECT_EQ(faulted.status, 1);
      std::smatch match;
      if (std::regex_match(faulted.output, match, report_form)) {
        EXPECT_EQ(match[2].str(), expected);
        EXPECT_EQ(normal.output.rfind(match[1].str(), 0), 0u)
            << "shown before the report: " << match[1].str();
        EXPECT_EQ(match[1].str().find(" in module "), std::string::npos) << "a second report";
      } else {
        ADD_FAILURE() << "not one failure report: " << faulted.output;
      }
      // Removing the new file after the copy back is the one step whose
      // failure leaves it behind.
      expect_whole_or_untouched(program, normal, faulted, call, copy_back,
                                record.call == Call::kRemove);
      if (::testing::Test::HasFailure()) return count;  // one broken run tells enough
    }
  }
  return count;
}

// A kill right after each call of a normal run, in a child process: every
// file whole or untouched; a new file may be left, for a later run.
int kill_sweep(const Program& program) {
  Run normal;
  run_once(program, normal, [](SweepSystem&) {});
  normal.system.settle_modes();
  int runs = 0;
  for (int call = 1; call <= normal.system.calls(); ++call) {
    // One key is much like the next: a few of them serve.
    if (normal.system.records[call - 1].call == Call::kConsoleRead && call % 40 != 0) continue;
    SCOPED_TRACE("killed after call " + std::to_string(call) + " (" +
                 call_name(*normal.system.records[call - 1].call) + ")");
    ++runs;
    Run killed;
    run_once(
        program, killed, [](SweepSystem&) {}, call);
    EXPECT_TRUE(killed.killed) << "ended with status " << killed.status;
    expect_whole_or_untouched(program, normal, killed, call, false, true);
    if (::testing::Test::HasFailure()) break;
  }
  return runs;
}

Program feltwipe_program() {
  // The player file exists and is replaced; the high-score file is created.
  return {"feltwipe",
          kFeltwipeProgram,
          feltwipe_main_routine,
          "",
          {{"PLAYERIN.DAT", std::string(700, 'x')}}};
}

TEST(FaultSweep, Feltwipe) {
  SweepCount count = sweep(feltwipe_program());
  std::printf("feltwipe: %d calls, %d faulted runs\n", count.calls, count.runs);
}

std::string representative_player_file() { return numbered_player_file(24); }

Program feltrank_program() {
  // The configuration lies in a subdirectory; the plain bulletin exists and
  // is replaced, the colour bulletin is created in another subdirectory.
  return {"feltrank",
          kFeltrankProgram,
          feltrank_main_routine,
          "conf\\felt.cfg",
          {{"conf/FELT.CFG",
            "C:\\DOOR\\DOOR.SYS\r\nThe Felt BBS\r\nSam\r\nSysop\r\n"
            "out\\bull.ans\r\nbull.asc\r\n2\r\n"},
           {"PLAYERIN.DAT", representative_player_file()},
           {"BULL.ASC", std::string(2000, 'o')},
           {"out/README", "x"}}};
}

TEST(FaultSweep, Feltrank) {
  SweepCount count = sweep(feltrank_program());
  std::printf("feltrank: %d calls, %d faulted runs\n", count.calls, count.runs);
}

// Every rename refused (a bulletin mounted on its own): the new bytes are
// copied into the old file, and each call of that fails in turn too.
TEST(FaultSweep, FeltrankWhenEveryRenameIsRefused) {
  SweepCount count = sweep(feltrank_program(), true);
  std::printf("feltrank copying back: %d calls, %d faulted runs\n", count.calls, count.runs);
}

// The calls that replace each bulletin, on the disk, in their order: the
// writes to the new file, its flush, the closes, the rename, the flush of
// the directory. At the rename the target still holds its old bytes (the
// created colour bulletin: none) and the new file the whole bulletin.
TEST(FaultSweep, EachBulletinIsWrittenFlushedRenamedThenItsDirectoryFlushed) {
  const Program program = feltrank_program();
  struct AtRename {
    std::string target;
    std::string new_file;
  };
  std::map<std::string, AtRename> seen;  // target's host path -> its bytes and the new file's
  felt::testing::Run run;                // qualified: a test has a Run of its own
  run_once(program, run, [&seen](SweepSystem& system) {
    system.before_replace = [&seen](const std::string& from, const std::string& to) {
      seen[to] = {read_file(to), read_file(from)};
    };
  });
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string pid = std::to_string(::getpid());
  struct Bulletin {
    std::string target;  // relative to the door directory
    std::string old_bytes;
  };
  for (const Bulletin& bulletin :
       {Bulletin{"BULL.ASC", std::string(2000, 'o')}, Bulletin{"out/BULL.ANS", ""}}) {
    SCOPED_TRACE(bulletin.target);
    const fs::path target(bulletin.target);
    const std::string directory = target.parent_path().string();
    const std::string new_file =
        (target.parent_path() / ("." + target.filename().string() + "." + pid + ".new")).string();
    // The calls on the target, the new file and its directory after the
    // new file is made, written as "kind name".
    std::vector<std::string> steps;
    bool made = false;
    for (const SweepSystem::Record& record : run.system.records) {
      if (record.call == Call::kCreateNew && record.path == new_file) made = true;
      if (!made) continue;
      // The door directory itself is the one host path left whole.
      bool own_directory =
          record.call == Call::kFlushDirectory &&
          (directory.empty() ? fs::path(record.path).is_absolute() : record.path == directory);
      bool concerned = record.path == bulletin.target || record.path == new_file || own_directory;
      if (!concerned) continue;
      std::string name = record.path == new_file ? "new" : record.path;
      if (record.call == Call::kFlushDirectory) name = "directory";
      // One line stands for a run of writes.
      std::string step = std::string(call_name(*record.call)) + " " + name;
      if (steps.empty() || steps.back() != step || record.call != Call::kWrite) {
        steps.push_back(step);
      }
      if (record.call == Call::kFlushDirectory) break;
    }
    const std::vector<std::string> expected = {"create the new file new",
                                               "copy attributes new",
                                               "write new",
                                               "flush new",
                                               "close new",
                                               "close " + bulletin.target,
                                               "replace " + bulletin.target,
                                               "flush the directory directory"};
    EXPECT_EQ(steps, expected);
    auto at_rename = std::find_if(seen.begin(), seen.end(), [&](const auto& entry) {
      return entry.first.ends_with("/" + bulletin.target);
    });
    ASSERT_NE(at_rename, seen.end()) << "never renamed";
    EXPECT_EQ(at_rename->second.target, bulletin.old_bytes)
        << "the target changed before the rename";
    EXPECT_EQ(at_rename->second.new_file, run.files[bulletin.target]);
    EXPECT_FALSE(run.files[bulletin.target].empty());
  }
}

Program feltconf_program() {
  // Eight answers from redirected input, one of them refused once; the
  // configuration is written into a subdirectory, over an older one.
  return {"feltconf",
          kFeltconfProgram,
          feltconf_main_routine,
          "",
          {{"conf/FELT.CFG", std::string(600, 'c')}},
          "conf\\felt.cfg\rC:\\D.SYS\rThe BBS\rSam\ra,b\rOp\r\r\r2\r"};
}

TEST(FaultSweep, KilledAfterAnyCallLeavesEveryFileWholeOrUntouched) {
  for (const Program& program : {feltwipe_program(), feltrank_program(), feltconf_program()}) {
    SCOPED_TRACE(program.name);
    int runs = kill_sweep(program);
    std::printf("%s: %d runs killed\n", program.name, runs);
  }
}

// A close that fails in the ending sequence, after a failure, is reported
// as well, and the ending still comes to its end: the disk fills in the
// middle of the plain bulletin, and closing that bulletin then fails too.
TEST(FaultSweep, FailureWhileClosingAfterAFailure) {
  class CloseFailsAfterWrite : public FaultySystem {
   public:
    long write(int fd, const void* buffer, std::size_t count) override {
      if (fd == os::kStdout) return FaultySystem::write(fd, buffer, count);
      write_failed_ = true;
      return -ENOSPC;
    }
    int close(int fd) override {
      int result = FaultySystem::close(fd);
      return write_failed_ ? -EIO : result;
    }

   private:
    bool write_failed_ = false;
  };
  TempDir dir;
  write_file(dir.file("FELT.CFG"), "a\r\nb\r\nc\r\nd\r\nbull.ans\r\nbull.asc\r\n");
  write_file(dir.file("PLAYERIN.DAT"), representative_player_file());
  ScopedWorkingDirectory in_dir(dir.path());
  CloseFailsAfterWrite system;
  system.pretend_terminals(false, false);
  set_command_tail("felt.cfg");
  int status;
  std::string output;
  {
    ScopedSystem scoped(system);
    CapturedStdout captured;
    status = run_program(kFeltrankProgram, feltrank_main_routine);
    output = captured.take();
  }
  EXPECT_EQ(status, 1);
  const std::regex two_reports(
      "\r\nDisk full in module FELTRANK at address [0-9A-F]{4}:[0-9A-F]{4}\r\n"
      "\r\nDevice I/O error in module FELTRANK at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
  EXPECT_TRUE(std::regex_match(output, two_reports)) << output;
  EXPECT_EQ(read_file(dir.file("BULL.ASC")), "");
  EXPECT_FALSE(file_exists(dir.file("BULL.ANS")));
}

TEST(FaultSweep, Feltconf) {
  SweepCount count = sweep(feltconf_program());
  std::printf("feltconf: %d calls, %d faulted runs\n", count.calls, count.runs);
}

}  // namespace
}  // namespace felt::testing
