// A hang-up or termination arriving at any moment of a run: each program
// runs in a child process, in-process, and the operating-system layer
// raises SIGHUP or SIGTERM right after its Nth call, for every call of a
// normal run. A signal that comes while a file is open for output waits
// until that file is closed whole; the program then ends with status
// 128 + the signal's number and begins no other file. Any other time the
// signal ends the program as usual. Either way every file is the normal
// run's or as it was before.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "common/console/keyboard.h"
#include "common/program/command_line.h"
#include "common/program/program_frame.h"
#include "rank/feltrank.h"
#include "setup/feltconf.h"
#include "tests/test_util.h"
#include "wipe/feltwipe.h"

namespace felt::testing {
namespace {

namespace fs = std::filesystem;

// Raises `signal_number` right after counted call number `raise_after`
// (0: never), and notes when each file opened for output is opened and
// closed, in counted calls.
class SignallingSystem : public FaultySystem {
 public:
  SignallingSystem(int raise_after, int signal_number)
      : raise_after_(raise_after), signal_number_(signal_number) {}

  struct OutputWindow {
    int opened;  // the call that opened or created the file
    int closed;  // the call that closed it
  };
  std::vector<OutputWindow> windows;  // in the order the files were opened
  std::set<int> key_reads;            // calls that read a key of the dialogue

  int open_for_reading(const std::string& path) override {
    return after(FaultySystem::open_for_reading(path));
  }
  int open_for_writing(const std::string& path) override {
    return note_output(after(FaultySystem::open_for_writing(path)));
  }
  int create_file(const std::string& path) override {
    return note_output(after(FaultySystem::create_file(path)));
  }
  long read(int fd, void* buffer, std::size_t count) override {
    long n = FaultySystem::read(fd, buffer, count);
    if (fd == os::kStdin) key_reads.insert(calls());
    return after(n);
  }
  long write(int fd, const void* buffer, std::size_t count) override {
    if (fd == os::kStdout) return FaultySystem::write(fd, buffer, count);  // not counted
    return after(FaultySystem::write(fd, buffer, count));
  }
  int truncate(int fd) override { return after(FaultySystem::truncate(fd)); }
  int close(int fd) override {
    int result = FaultySystem::close(fd);
    auto open = output_fds_.find(fd);
    if (open != output_fds_.end()) {
      windows[open->second].closed = calls();
      output_fds_.erase(open);
    }
    return after(result);
  }
  int kind_of(int fd, os::FileKind& kind) override {
    return after(FaultySystem::kind_of(fd, kind));
  }
  int kind_of_path(const std::string& path, os::FileKind& kind) override {
    return after(FaultySystem::kind_of_path(path, kind));
  }
  int list_directory(const std::string& path, std::vector<std::string>& names) override {
    return after(FaultySystem::list_directory(path, names));
  }
  int working_directory(std::string& path) override {
    return after(FaultySystem::working_directory(path));
  }
  os::LocalDate local_date() override { return {2026, 2, 14}; }

 private:
  template <typename Result>
  Result after(Result result) {
    if (calls() == raise_after_ && !raised_) {
      raised_ = true;
      ::raise(signal_number_);
    }
    return result;
  }
  int note_output(int fd) {
    if (fd >= 0) {
      output_fds_[fd] = windows.size();
      windows.push_back({calls(), 0});
    }
    return fd;
  }
  int raise_after_;
  int signal_number_;
  bool raised_ = false;
  std::map<int, std::size_t> output_fds_;
};

using Files = std::map<std::string, std::string>;  // name -> bytes; absent when missing

struct Program {
  const char* name;
  const ProgramInfo& info;
  void (*main_routine)();
  std::string command_tail;
  Files setup;                      // the directory's files before the run
  std::vector<std::string> output;  // the files written, in order
  std::string input = "";           // redirected standard input
};

struct Outcome {
  bool killed = false;  // ended by the signal itself, not by exiting
  int status = 0;       // the exit status, or the signal that killed it
  std::string standard_output;
  std::string standard_error;
  Files files;  // the program's output files that exist after the run
};

void make_files(const std::string& directory, const Files& files) {
  for (const auto& [name, bytes] : files) {
    fs::path path = fs::path(directory) / name;
    fs::create_directories(path.parent_path());
    write_file(path.string(), bytes);
  }
}

// Runs `program` in a child process with `system` current; the child ends
// with the program's exit status, or dies of a signal.
Outcome run_in_child(const Program& program, SignallingSystem& system) {
  TempDir dir;
  TempDir side;  // standard output and error of the child
  make_files(dir.path(), program.setup);
  pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(dir.path().c_str()) != 0) ::_exit(125);
    write_file(side.file("out"), "");
    write_file(side.file("err"), "");
    FILE* out = std::fopen(side.file("out").c_str(), "w");
    FILE* err = std::fopen(side.file("err").c_str(), "w");
    if (out == nullptr || err == nullptr) ::_exit(125);
    ::dup2(::fileno(out), 1);
    ::dup2(::fileno(err), 2);
    // As a fresh process finds them, whatever runs in this one did before.
    for (int signal_number : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) ::signal(signal_number, SIG_DFL);
    system.pretend_terminals(false, false);
    set_command_tail(program.command_tail);
    ScopedStdin input(program.input);
    keyboard_reset();
    ScopedSystem scoped(system);
    int status = run_program(program.info, program.main_routine);
    ::_exit(status);
  }
  Outcome outcome;
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  outcome.killed = WIFSIGNALED(status);
  outcome.status = outcome.killed ? WTERMSIG(status) : WEXITSTATUS(status);
  outcome.standard_output = read_file(side.file("out"));
  outcome.standard_error = read_file(side.file("err"));
  for (const std::string& name : program.output) {
    if (file_exists(dir.file(name))) outcome.files[name] = read_file(dir.file(name));
  }
  return outcome;
}

// The normal run, in-process, for its files and the calls it makes.
struct NormalRun {
  Files files;
  int calls = 0;
  std::vector<SignallingSystem::OutputWindow> windows;
  std::set<int> key_reads;
};

NormalRun run_normally(const Program& program) {
  NormalRun normal;
  TempDir dir;
  make_files(dir.path(), program.setup);
  ScopedWorkingDirectory in_dir(dir.path());
  SignallingSystem system(0, 0);
  system.pretend_terminals(false, false);
  set_command_tail(program.command_tail);
  {
    ScopedStdin input(program.input);
    keyboard_reset();
    ScopedSystem scoped(system);
    CapturedStdout captured;
    EXPECT_EQ(run_program(program.info, program.main_routine), 0) << captured.take();
    keyboard_reset();
  }
  for (const std::string& name : program.output) normal.files[name] = read_file(dir.file(name));
  normal.calls = system.calls();
  normal.windows = system.windows;
  normal.key_reads = system.key_reads;
  return normal;
}

// The files after a run that finished the first `finished` output files and
// began no other: those are the normal run's, the rest as before.
Files files_after(const Program& program, const NormalRun& normal, std::size_t finished) {
  Files files;
  for (std::size_t i = 0; i < program.output.size(); ++i) {
    const std::string& name = program.output[i];
    if (i < finished) {
      files[name] = normal.files.at(name);
    } else if (program.setup.count(name)) {
      files[name] = program.setup.at(name);
    }
  }
  return files;
}

const char* signal_name(int signal_number) {
  return signal_number == SIGHUP ? "SIGHUP" : signal_number == SIGTERM ? "SIGTERM" : "?";
}

void sweep(const Program& program) {
  NormalRun normal = run_normally(program);
  ASSERT_EQ(normal.windows.size(), program.output.size()) << "one window for each output file";
  int held_runs = 0;
  int killed_runs = 0;
  for (int signal_number : {SIGHUP, SIGTERM}) {
    for (int call = 1; call <= normal.calls; ++call) {
      // One key is much like the next: a few of them serve.
      if (normal.key_reads.count(call) && call % 50 != 0) continue;
      SCOPED_TRACE(std::string(signal_name(signal_number)) + " after call " + std::to_string(call) +
                   " of " + std::to_string(normal.calls));
      // The output files closed before the call, and the one open at it.
      std::size_t closed_before = 0;
      bool held = false;
      for (const auto& window : normal.windows) {
        if (window.closed < call) ++closed_before;
        if (window.opened <= call && call <= window.closed) held = true;
      }
      SignallingSystem system(call, signal_number);
      Outcome outcome = run_in_child(program, system);
      if (!held && outcome.killed) {
        ++killed_runs;
        EXPECT_EQ(outcome.status, signal_number);
        EXPECT_EQ(outcome.files, files_after(program, normal, closed_before));
      } else if (!held && program.info.takes_break_keys && signal_number == SIGHUP &&
                 outcome.status != 128 + signal_number) {
        // The dialogue catches a hang-up: while it waits for keys it ends as
        // the break does; after the last answer the run goes on to its end.
        EXPECT_TRUE(outcome.status == kExitBreak || outcome.status == kExitNormal);
        EXPECT_EQ(outcome.files,
                  files_after(program, normal,
                              outcome.status == kExitBreak ? closed_before : normal.files.size()));
      } else {
        // Held: at the file's open or close, while it is written, or on the
        // way to it, when the program looks for it.
        ++held_runs;
        EXPECT_FALSE(outcome.killed) << "the signal cut a file short";
        EXPECT_EQ(outcome.status, 128 + signal_number);
        // The file the signal waited for is finished; nothing later begun.
        EXPECT_EQ(outcome.files, files_after(program, normal, closed_before + 1));
        EXPECT_EQ(outcome.standard_output.find(" in module "), std::string::npos)
            << "no failure report";
        const std::regex diagnostic(std::string(program.name) + ": ended by " +
                                    signal_name(signal_number) + " after .*\\\\" +
                                    program.output[closed_before] +
                                    " was closed; no later file was begun\n");
        EXPECT_TRUE(std::regex_match(outcome.standard_error, diagnostic)) << outcome.standard_error;
      }
      if (::testing::Test::HasFailure()) return;  // one broken run tells enough
    }
  }
  // Reading holds nothing back: the signal ends the program there.
  EXPECT_GT(held_runs, 0);
  EXPECT_GT(killed_runs, 0);
  std::printf("%s: %d calls, %d runs ended after a held signal, %d by the signal\n", program.name,
              normal.calls, held_runs, killed_runs);
}

std::string player_file(int players) {
  std::string bytes = " 1 \r\n01-02-2026\r\n " + std::to_string(players) + " \r\n";
  for (int i = 1; i <= players; ++i) {
    bytes += "\"id" + std::to_string(i) + "\",\"Player number " + std::to_string(i) +
             "\",\"01-02-2026\"," + std::to_string((i * 37) % 50 * 100 - 700) + "\r\n";
  }
  return bytes;
}

TEST(TerminationSignal, FeltrankFinishesTheBulletinItIsWriting) {
  // The plain bulletin is replaced, the colour bulletin created; each takes
  // several write-outs.
  sweep({"feltrank",
         kFeltrankProgram,
         feltrank_main_routine,
         "felt.cfg",
         {{"FELT.CFG", "a\r\nb\r\nc\r\nd\r\nbull.ans\r\nbull.asc\r\n2\r\n"},
          {"PLAYERIN.DAT", player_file(24)},
          {"BULL.ASC", std::string(3000, 'o')}},
         {"BULL.ASC", "BULL.ANS"}});
}

TEST(TerminationSignal, FeltwipeNeverLeavesThePlayerFileEmpty) {
  sweep({"feltwipe",
         kFeltwipeProgram,
         feltwipe_main_routine,
         "",
         {{"PLAYERIN.DAT", player_file(30)}, {"HISCORE.DAT", "\"\",\"Ann\",900\r\n"}},
         {"PLAYERIN.DAT", "HISCORE.DAT"}});
}

TEST(TerminationSignal, FeltconfWritesTheConfigurationWhole) {
  sweep({"feltconf",
         kFeltconfProgram,
         feltconf_main_routine,
         "",
         {{"FELT.CFG", std::string(700, 'c')}},
         {"FELT.CFG"},
         "\r" + std::string(300, 'd') + "\r" + std::string(250, 'b') + "\r\r\r\r\r\r"});
}

// The real program, with a bulletin that is a pipe: feltrank stops in the
// open until the test reads the pipe, and the signal is sent while it waits
// there, holding the bulletin open for output.
struct PipeRun {
  int status = -1;  // as a shell sees it: 128 + the signal for a killed run
  std::string plain;
  std::string standard_error;
};

char process_state(pid_t pid) {
  std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  std::size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

PipeRun run_with_plain_bulletin_pipe(const TempDir& dir, int signal_number, bool hang_up_ignored) {
  std::string pipe_path = dir.file("BULL.ASC");
  EXPECT_EQ(::mkfifo(pipe_path.c_str(), 0600), 0);
  TempDir side;
  std::string error_path = side.file("err");
  pid_t child = ::fork();
  if (child == 0) {
    int null = ::open("/dev/null", O_RDWR);
    int error = ::open(error_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(error, 2);
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGHUP, hang_up_ignored ? SIG_IGN : SIG_DFL);
    if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
    ::execl(FELTRANK_PATH, FELTRANK_PATH, "felt.cfg", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  PipeRun run;
  // Asleep, and still asleep a moment later: waiting for a reader.
  int asleep = 0;
  for (int i = 0; i < 500 && asleep < 3; ++i) {
    asleep = process_state(child) == 'S' ? asleep + 1 : 0;
    ::usleep(10000);
  }
  EXPECT_EQ(asleep, 3) << "feltrank never waited at the pipe";
  ::kill(child, signal_number);
  ::usleep(20000);
  run.plain = read_file(pipe_path);  // opens the pipe and reads it to its end
  int status = 0;
  ::waitpid(child, &status, 0);
  run.status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  run.standard_error = read_file(error_path);
  return run;
}

// The pipe runs start feltrank straight from a forked test process and
// watch its state in /proc, which a cross build's emulator cannot give them.
#ifdef FELT_TEST_EMULATOR
constexpr bool kProgramRunsNatively = false;
#else
constexpr bool kProgramRunsNatively = true;
#endif

TEST(TerminationSignal, RealProgramFinishesTheBulletinAndBeginsNoOther) {
  if (!kProgramRunsNatively) GTEST_SKIP() << "needs the program to run natively, not emulated";
  const Files setup = {{"FELT.CFG", "a\r\nb\r\nc\r\nd\r\nbull.ans\r\nbull.asc\r\n2\r\n"},
                       {"PLAYERIN.DAT", player_file(24)},
                       {"BULL.ANS", "old colour bulletin"}};
  TempDir reference;
  make_files(reference.path(), setup);
  ASSERT_EQ(run_program_in(reference.path(), FELTRANK_PATH, {"felt.cfg"}).status, 0);
  const std::string plain = read_file(reference.file("BULL.ASC"));
  const std::string colour = read_file(reference.file("BULL.ANS"));

  for (int signal_number : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_name(signal_number));
    TempDir dir;
    make_files(dir.path(), setup);
    PipeRun run = run_with_plain_bulletin_pipe(dir, signal_number, false);
    EXPECT_EQ(run.status, 128 + signal_number);
    EXPECT_EQ(run.plain, plain);
    EXPECT_EQ(read_file(dir.file("BULL.ANS")), "old colour bulletin");
    const std::regex diagnostic(std::string("feltrank: ended by ") + signal_name(signal_number) +
                                " after .*\\\\BULL\\.ASC was closed; no later file was begun\n");
    EXPECT_TRUE(std::regex_match(run.standard_error, diagnostic)) << run.standard_error;
  }
}

TEST(TerminationSignal, HangUpIgnoredFromTheStartIsNoReasonToEnd) {
  if (!kProgramRunsNatively) GTEST_SKIP() << "needs the program to run natively, not emulated";
  // As under nohup: the run goes on to its end.
  TempDir dir;
  make_files(dir.path(), {{"FELT.CFG", "a\r\nb\r\nc\r\nd\r\nbull.ans\r\nbull.asc\r\n2\r\n"},
                          {"PLAYERIN.DAT", player_file(24)}});
  PipeRun run = run_with_plain_bulletin_pipe(dir, SIGHUP, true);
  EXPECT_EQ(run.status, 0) << run.standard_error;
  EXPECT_NE(read_file(dir.file("BULL.ANS")), "");
  EXPECT_EQ(run.standard_error, "");
}

}  // namespace
}  // namespace felt::testing
