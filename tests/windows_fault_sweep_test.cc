// The fault sweep with the Windows error classes, on every platform: each
// program runs in-process on files kept in memory, once normally with every
// file call counted, then once for every call and every class, that call
// failing with the class's code as the Windows layer maps it. Every run
// must end in the class's failure with exit status 1, after what the normal
// run showed, or, where the refusal only changes how a file is written (in
// place, or copied in when the replace is refused), run to its normal end.
// No file may lose a byte: a file finished before the fault is the normal
// run's, every other is as it was (a file that did not exist: empty), and
// no new file is left beside one. Also: the order of the calls that replace
// a file, which nothing at the old file's name sees before the replace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "common/console/keyboard.h"
#include "common/failures/failures.h"
#include "common/os/os.h"
#include "common/os/windows_errors.h"
#include "common/program/command_line.h"
#include "common/program/program_frame.h"
#include "rank/feltrank.h"
#include "setup/feltconf.h"
#include "tests/memory_system.h"
#include "tests/numbered_player_file.h"
#include "wipe/feltwipe.h"

namespace felt {
namespace {

namespace win = windows_errors;
using testing::MemorySystem;

// A class of Windows error codes and what it ends each kind of file call
// in: opening a file to read, opening or creating one to write, writing
// one out (a truncation and a close too), reading one.
struct ErrorClass {
  unsigned long code;
  const char* name;
  int open_input;
  int open_output;
  int write_out;
  int read;
};

const ErrorClass kClasses[] = {
    {win::kFileNotFound, "file not found", kFileNotFound, kPathNotFound, kPathFileAccessError,
     kPathFileAccessError},
    {win::kPathNotFound, "path not found", kPathNotFound, kPathNotFound, kPathFileAccessError,
     kPathFileAccessError},
    {win::kAccessDenied, "access denied", kPathFileAccessError, kPathFileAccessError,
     kPathFileAccessError, kPathFileAccessError},
    {win::kSharingViolation, "sharing violation", kPermissionDenied, kPermissionDenied,
     kPermissionDenied, kPermissionDenied},
    {win::kLockViolation, "lock violation", kPermissionDenied, kPermissionDenied, kPermissionDenied,
     kPermissionDenied},
    {win::kWriteProtect, "write protect", kPermissionDenied, kPermissionDenied, kPermissionDenied,
     kPermissionDenied},
    {win::kTooManyOpenFiles, "too many open files", kFileNotFound, kTooManyFiles,
     kPathFileAccessError, kPathFileAccessError},
    {win::kDiskFull, "disk full", kFileNotFound, kTooManyFiles, kDiskFull, kPathFileAccessError},
    {win::kHandleDiskFull, "handle disk full", kFileNotFound, kTooManyFiles, kDiskFull,
     kPathFileAccessError},
    {win::kNotReady, "not ready", kDiskNotReady, kDiskNotReady, kDiskNotReady, kDiskNotReady},
    {win::kInvalidParameter, "another code", kFileNotFound, kTooManyFiles, kPathFileAccessError,
     kPathFileAccessError},
};

// The failure that failing a call of `kind` (serving an open for output or
// not) with `error_class` must end in; 0 when the combination lets the run
// go on (a file that vanished is created anew, an unlistable directory is
// searched for the name instead) or cannot arise (an open file has no path
// left to be missing).
int expected_failure(const std::string& kind, bool output, const ErrorClass& error_class) {
  int error = win::errno_of(error_class.code);
  bool gone = error == ENOENT || error == ENOTDIR;
  int open = output ? error_class.open_output : error_class.open_input;
  if (kind == "open_for_reading") return open;
  if (kind == "open_for_writing") return error == ENOENT ? 0 : open;
  if (kind == "create_file") return open;
  if (kind == "list_directory") return error == EACCES ? 0 : gone ? kPathNotFound : open;
  if (kind == "kind_of_path") return gone ? kPathNotFound : open;
  if (kind == "kind_of") return gone ? 0 : open;
  if (kind == "working_directory") return kDeviceUnavailable;  // no current drive
  if (kind == "read") return error_class.read;
  return error_class.write_out;  // write, truncate, close, and replacing a file
}

// The refusals of replacing a file that let the run go on: a directory
// that refuses the new file or its attributes (written in place), a refused
// replace (the new bytes copied in), and looking for leftovers.
bool runs_on(const std::string& kind, const ErrorClass& error_class) {
  int error = win::errno_of(error_class.code);
  bool refused = error == EACCES || error == EPERM;
  if (kind == "list_leftovers" || kind == "seconds_since_change") return true;
  if (kind == "create_new_file") return refused || error == EROFS;
  if (kind == "copy_attributes") return refused;
  if (kind == "replace_file") return error == EACCES || error == EPERM || error == EBUSY;
  return false;
}

// For each counted call, whether it serves an open for output: a lookup
// serves the open after it, a question about an opened file or a transfer
// the open before it.
std::vector<bool> output_modes(const std::vector<MemorySystem::Call>& calls) {
  std::vector<bool> output(calls.size(), false);
  auto opens = [](const std::string& kind, bool& mode) {
    if (kind == "create_new_file") return false;
    if (kind == "open_for_reading") mode = false;
    if (kind == "open_for_writing" || kind == "create_file") mode = true;
    return kind.rfind("open", 0) == 0 || kind == "create_file";
  };
  bool mode = false;
  for (std::size_t i = calls.size(); i-- > 0;) {
    opens(calls[i].kind, mode);
    output[i] = mode;
  }
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const std::string& kind = calls[i].kind;
    if (opens(kind, mode) || kind == "list_directory" || kind == "kind_of_path" ||
        kind == "working_directory") {
      continue;
    }
    output[i] = mode;
  }
  return output;
}

struct Program {
  const ProgramInfo& info;
  void (*main_routine)();
  std::string command_tail;
  std::map<std::string, std::string> files;  // host path -> bytes, before the run
  std::vector<std::string> directories;
  std::string input = "";
};

struct Run {
  int status = 0;
  MemorySystem system;
};

void run_once(const Program& program, Run& run, int fail_at, int error) {
  run.system.files = program.files;
  for (const std::string& directory : program.directories) run.system.directories.insert(directory);
  run.system.input = program.input;
  run.system.fail_call(fail_at, error);
  set_command_tail(program.command_tail);
  keyboard_reset();
  testing::UseSystem use(run.system);
  run.status = run_program(program.info, program.main_routine);
  keyboard_reset();
}

// The index (from 1) of the last call on each file in the normal run.
std::map<std::string, std::size_t> last_calls(const std::vector<MemorySystem::Call>& calls) {
  std::map<std::string, std::size_t> last;
  for (std::size_t i = 0; i < calls.size(); ++i) last[calls[i].path] = i + 1;
  return last;
}

int sweep(const Program& program) {
  Run normal;
  run_once(program, normal, 0, 0);
  EXPECT_EQ(normal.status, 0) << normal.system.output;
  std::vector<MemorySystem::Call> calls = normal.system.calls;
  // The directory listed right after the old file's final path is the look
  // for leftovers, not a lookup.
  for (std::size_t i = 1; i < calls.size(); ++i) {
    if (calls[i].kind == "list_directory" && calls[i - 1].kind == "final_path") {
      calls[i].kind = "list_leftovers";
    }
  }
  std::vector<bool> output = output_modes(calls);
  std::map<std::string, std::size_t> last = last_calls(calls);
  const std::regex report_form(std::string("([\\s\\S]*)\r\n(.*) in module ") +
                               std::string(program.info.module_name) +
                               " at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
  int runs = 0;
  for (std::size_t call = 1; call <= calls.size(); ++call) {
    for (const ErrorClass& error_class : kClasses) {
      bool goes_on = runs_on(calls[call - 1].kind, error_class);
      int expected = expected_failure(calls[call - 1].kind, output[call - 1], error_class);
      if (expected == 0 && !goes_on) continue;
      SCOPED_TRACE("call " + std::to_string(call) + " (" + calls[call - 1].kind + " " +
                   calls[call - 1].path + ") failing with " + error_class.name);
      ++runs;
      Run faulted;
      run_once(program, faulted, static_cast<int>(call), win::errno_of(error_class.code));
      EXPECT_EQ(faulted.system.files_left_open(), 0u);
      if (goes_on) {
        EXPECT_EQ(faulted.status, 0) << faulted.system.output;
        EXPECT_EQ(faulted.system.output, normal.system.output);
        EXPECT_EQ(faulted.system.files, normal.system.files);
        if (::testing::Test::HasFailure()) return runs;
        continue;
      }
      EXPECT_EQ(faulted.status, 1);
      std::smatch match;
      if (std::regex_match(faulted.system.output, match, report_form)) {
        EXPECT_EQ(match[2].str(), failure_text(expected));
        EXPECT_EQ(normal.system.output.rfind(match[1].str(), 0), 0u)
            << "shown before the report: " << match[1].str();
      } else {
        ADD_FAILURE() << "not one failure report: " << faulted.system.output;
      }
      for (const auto& [path, bytes] : faulted.system.files) {
        SCOPED_TRACE(path);
        auto before = program.files.find(path);
        auto finished = normal.system.files.find(path);
        if (finished == normal.system.files.end()) {
          ADD_FAILURE() << "a file that the normal run does not make, or a new file left";
        } else if (last.count(path) && last[path] < call) {
          EXPECT_EQ(bytes, finished->second) << "a finished file changed";
        } else if (bytes != finished->second) {
          EXPECT_EQ(bytes, before == program.files.end() ? "" : before->second)
              << "neither old nor new";
        }
      }
      for (const auto& [path, bytes] : program.files) {
        EXPECT_TRUE(faulted.system.files.count(path)) << path << " vanished";
      }
      if (::testing::Test::HasFailure()) return runs;  // one broken run tells enough
    }
  }
  std::string summary = std::string(program.info.module_name) + ": " +
                        std::to_string(calls.size()) + " file calls, " + std::to_string(runs) +
                        " faulted runs\n";
  std::fputs(summary.c_str(), stdout);
  return runs;
}

std::string player_file() { return numbered_player_file(12); }

TEST(WindowsFaultSweep, Feltwipe) {
  // The player file exists and is replaced; the high-score file is created.
  Program program{kFeltwipeProgram,
                  feltwipe_main_routine,
                  "",
                  {{"/BBS/PLAYERIN.DAT", std::string(700, 'x')}},
                  {}};
  EXPECT_GT(sweep(program), 0);
}

TEST(WindowsFaultSweep, Feltrank) {
  // The configuration lies in a subdirectory; the plain bulletin exists and
  // is replaced, the colour bulletin is created in another subdirectory.
  Program program{kFeltrankProgram,
                  feltrank_main_routine,
                  "conf\\felt.cfg",
                  {{"/BBS/conf/FELT.CFG",
                    "C:\\DOOR\\DOOR.SYS\r\nThe Felt BBS\r\nSam\r\nSysop\r\n"
                    "out\\bull.ans\r\nbull.asc\r\n2\r\n"},
                   {"/BBS/PLAYERIN.DAT", player_file()},
                   {"/BBS/BULL.ASC", std::string(2000, 'o')},
                   {"/BBS/out/README", "x"}},
                  {"/BBS/conf", "/BBS/out"}};
  EXPECT_GT(sweep(program), 0);
}

TEST(WindowsFaultSweep, Feltconf) {
  // Eight answers from redirected input; the configuration is written into
  // a subdirectory, over an older one.
  Program program{kFeltconfProgram,
                  feltconf_main_routine,
                  "",
                  {{"/BBS/conf/FELT.CFG", std::string(600, 'c')}},
                  {"/BBS/conf"},
                  "conf\\felt.cfg\rC:\\D.SYS\rThe BBS\rSam\ra,b\rOp\r\r\r2\r"};
  EXPECT_GT(sweep(program), 0);
}

// The calls that replace a file, in their order: the new file made beside
// the old one and given its attributes, the bytes written to it, flushed,
// both closed, the replace, the directory flushed; nothing at the old
// file's name is written, emptied or removed before the replace.
TEST(WindowsFaultSweep, ReplacingAFileCallsInOrder) {
  struct {
    MemorySystem system;
  } run;
  run.system.files["/BBS/PLAYERIN.DAT"] = std::string(700, 'x');
  run.system.files["/BBS/.PLAYERIN.DAT.4.new"] = "left by a run killed long ago";
  run.system.ages["/BBS/.PLAYERIN.DAT.4.new"] = 2LL * 60 * 60;
  run.system.files["/BBS/.PLAYERIN.DAT.5.new"] = "left a moment ago, perhaps still written";
  set_command_tail("");
  keyboard_reset();
  {
    testing::UseSystem use(run.system);
    ASSERT_EQ(run_program(kFeltwipeProgram, feltwipe_main_routine), 0);
  }
  const std::string target = "/BBS/PLAYERIN.DAT";
  const std::string new_file = "/BBS/.PLAYERIN.DAT." + std::to_string(os::process_id()) + ".new";
  std::vector<std::string> steps;
  for (const MemorySystem::Call& call : run.system.calls) {
    if (call.path == target || call.path == new_file || call.path == "/BBS") {
      steps.push_back(call.kind + " " + (call.path == new_file ? "new" : call.path));
    }
    if (call.kind == "replace_file") break;
  }
  const std::vector<std::string> expected = {
      "list_directory /BBS",  // the lookup
      "open_for_writing /BBS/PLAYERIN.DAT",
      "kind_of /BBS/PLAYERIN.DAT",
      "link_count /BBS/PLAYERIN.DAT",
      "final_path /BBS/PLAYERIN.DAT",
      "list_directory /BBS",  // leftovers
      "create_new_file new",
      "copy_attributes new",
      "write new",
      "flush new",
      "close new",
      "close /BBS/PLAYERIN.DAT",
      "replace_file /BBS/PLAYERIN.DAT",
  };
  EXPECT_EQ(steps, expected);
  auto replaced = std::find_if(run.system.calls.begin(), run.system.calls.end(),
                               [](const auto& call) { return call.kind == "replace_file"; });
  ASSERT_NE(replaced, run.system.calls.end());
  EXPECT_EQ((replaced + 1)->kind + " " + (replaced + 1)->path, "flush_directory /BBS");
  EXPECT_EQ(run.system.files[target].rfind(" 1 \r\n", 0), 0u) << run.system.files[target];
  EXPECT_FALSE(run.system.files.count(new_file));
  // The leftover of an hour ago is gone; the recent one may still be written.
  EXPECT_FALSE(run.system.files.count("/BBS/.PLAYERIN.DAT.4.new"));
  EXPECT_TRUE(run.system.files.count("/BBS/.PLAYERIN.DAT.5.new"));
}

}  // namespace
}  // namespace felt
