// A termination signal arriving at any moment of a run: each program runs
// in a child process, in-process, and the operating-system layer raises the
// signal right after its Nth call, for every call of a normal run. The run
// ends at once with status 128 + the signal's number and a diagnostic: a
// file being replaced stays as it was and its new file is removed. A file
// written in place (one with two names) is finished first, and no later
// file is begun. Either way every file is the normal run's or as it was
// before, and no new file is left beside one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdio>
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
// (0: never), and notes, in counted calls, when each output file was put
// in its place, and the spans in which a file written in place held the
// signals back.
class SignallingSystem : public FaultySystem {
 public:
  SignallingSystem(int raise_after, int signal_number)
      : raise_after_(raise_after), signal_number_(signal_number) {}

  struct OutputFile {
    std::string path;   // the host path of the old file
    int opened = 0;     // the call that opened or created it
    int finished = 0;   // the call after which it is whole and new
    int held_from = 0;  // written in place: the span of calls it held
    int held_to = 0;    // the signals back, held_from < call <= held_to
  };
  std::vector<OutputFile> outputs;  // in the order they were opened
  std::set<int> key_reads;          // calls that read a key of the dialogue

  int open_for_reading(const std::string& path) override {
    return after(FaultySystem::open_for_reading(path));
  }
  int open_for_writing(const std::string& path) override {
    return note_output(after(FaultySystem::open_for_writing(path)), path);
  }
  int create_file(const std::string& path) override {
    return note_output(after(FaultySystem::create_file(path)), path);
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
    auto open = in_place_.find(fd);
    if (open != in_place_.end()) {
      outputs[open->second].held_to = calls();
      outputs[open->second].finished = calls();
      in_place_.erase(open);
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
  int link_count(int fd) override {
    int links = FaultySystem::link_count(fd);
    if (links > 1) {
      in_place_[fd] = outputs.size() - 1;
      outputs.back().held_from = calls();
    }
    return after(links);
  }
  int final_path(int fd, const std::string& path, std::string& final) override {
    return after(FaultySystem::final_path(fd, path, final));
  }
  int create_new_file(const std::string& path) override {
    return after(FaultySystem::create_new_file(path));
  }
  int copy_attributes(int from, int to) override {
    return after(FaultySystem::copy_attributes(from, to));
  }
  int flush(int fd) override { return after(FaultySystem::flush(fd)); }
  int flush_directory(const std::string& path) override {
    return after(FaultySystem::flush_directory(path));
  }
  int replace_file(const std::string& from, const std::string& to) override {
    int result = FaultySystem::replace_file(from, to);
    if (result == 0) outputs.back().finished = calls();
    return after(result);
  }
  int remove_file(const std::string& path) override {
    return after(FaultySystem::remove_file(path));
  }
  int seconds_since_change(const std::string& path, long long& seconds) override {
    return after(FaultySystem::seconds_since_change(path, seconds));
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
  int note_output(int fd, const std::string& path) {
    if (fd >= 0) outputs.push_back({path, calls()});
    return fd;
  }
  int raise_after_;
  int signal_number_;
  bool raised_ = false;
  std::map<int, std::size_t> in_place_;  // descriptor -> its output file
};

using Files = std::map<std::string, std::string>;

// "/tmp/felt-test-AbCdEf" -> "\\TMP\\FELT-TES.T-A": a host directory as
// the DOS form of a path shows it (capitals, eight-and-three names).
std::string dos_form(const std::string& directory) {
  std::string form;
  for (const auto& component : fs::path(directory)) {
    std::string name = component.string();
    if (name == "/") continue;
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::size_t dot = name.find('.');
    std::string base = name.substr(0, dot);
    std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (base.size() > 8) {
      extension.insert(0, base, 8);
      base.resize(8);
    }
    form += '\\';
    form += base;
    if (!extension.empty()) {
      form += '.';
      form += extension.substr(0, 3);
    }
  }
  return form;
}  // name -> bytes; absent when missing

struct Program {
  const char* name;
  const ProgramInfo& info;
  void (*main_routine)();
  std::string command_tail;
  Files setup;                      // the directory's files before the run
  std::vector<std::string> output;  // the files written, in order
  std::string input = "";           // redirected standard input
  std::string second_name = "";     // another name (hard link) of output[0]
};

struct Outcome {
  bool killed = false;  // ended by the signal itself, not by exiting
  int status = 0;       // the exit status, or the signal that killed it
  std::string standard_output;
  std::string standard_error;
  Files files;                     // the program's output files that exist after the run
  std::vector<std::string> names;  // every name in the directory
};

void make_files(const std::string& directory, const Program& program) {
  for (const auto& [name, bytes] : program.setup) {
    fs::path path = fs::path(directory) / name;
    fs::create_directories(path.parent_path());
    write_file(path.string(), bytes);
  }
  if (!program.second_name.empty()) {
    fs::create_hard_link(fs::path(directory) / program.output[0],
                         fs::path(directory) / program.second_name);
  }
}

// Runs `program` in a child process with `system` current; the child ends
// with the program's exit status, or dies of a signal.
Outcome run_in_child(const Program& program, SignallingSystem& system) {
  TempDir dir;
  TempDir side;  // standard output and error of the child
  make_files(dir.path(), program);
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
  if (!program.second_name.empty() &&
      read_file(dir.file(program.second_name)) != read_file(dir.file(program.output[0]))) {
    ADD_FAILURE() << "the file's two names show different bytes";
  }
  outcome.names = directory_names(dir.path());
  return outcome;
}

// The normal run, in-process, for its files and the calls it makes.
struct NormalRun {
  Files files;
  int calls = 0;
  std::vector<SignallingSystem::OutputFile> outputs;
  std::set<int> key_reads;
};

NormalRun run_normally(const Program& program) {
  NormalRun normal;
  TempDir dir;
  make_files(dir.path(), program);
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
  normal.outputs = system.outputs;
  normal.key_reads = system.key_reads;
  return normal;
}

// The files after a run that finished the first `finished` output files and
// began no other: those are the normal run's, the rest as before (a file
// that did not exist: empty when its open made it, else missing).
Files files_after(const Program& program, const NormalRun& normal, std::size_t finished,
                  std::size_t opened) {
  Files files;
  for (std::size_t i = 0; i < program.output.size(); ++i) {
    const std::string& name = program.output[i];
    if (i < finished) {
      files[name] = normal.files.at(name);
    } else if (program.setup.count(name)) {
      files[name] = program.setup.at(name);
    } else if (i < opened) {
      files[name] = "";
    }
  }
  return files;
}

const char* signal_name(int signal_number) {
  switch (signal_number) {
    case SIGHUP:
      return "SIGHUP";
    case SIGTERM:
      return "SIGTERM";
    case SIGALRM:
      return "SIGALRM";
    case SIGUSR1:
      return "SIGUSR1";
    case SIGUSR2:
      return "SIGUSR2";
    case SIGVTALRM:
      return "SIGVTALRM";
    case SIGPROF:
      return "SIGPROF";
    case SIGXCPU:
      return "SIGXCPU";
  }
  return "?";
}

constexpr int kEndingSignals[] = {SIGHUP,  SIGTERM,   SIGALRM, SIGUSR1,
                                  SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU};

void sweep(const Program& program) {
  NormalRun normal = run_normally(program);
  ASSERT_EQ(normal.outputs.size(), program.output.size()) << "each output file noted";
  int held_runs = 0;
  int ended_runs = 0;
  for (int signal_number : kEndingSignals) {
    for (int call = 1; call <= normal.calls; ++call) {
      // One key is much like the next: a few of them serve.
      if (normal.key_reads.count(call) && call % 50 != 0) continue;
      SCOPED_TRACE(std::string(signal_name(signal_number)) + " after call " + std::to_string(call) +
                   " of " + std::to_string(normal.calls));
      // The files finished (or opened) by the call, and the one that holds
      // the signal back, if any.
      std::size_t finished = 0;
      std::size_t opened = 0;
      int holding = -1;
      for (std::size_t i = 0; i < normal.outputs.size(); ++i) {
        const auto& file = normal.outputs[i];
        if (file.held_from < call && call <= file.held_to) holding = static_cast<int>(i);
        if (file.finished <= call || holding == static_cast<int>(i)) finished = i + 1;
        if (file.opened <= call) opened = i + 1;
      }
      SignallingSystem system(call, signal_number);
      Outcome outcome = run_in_child(program, system);
      EXPECT_FALSE(outcome.killed) << "died of signal " << outcome.status;
      for (const std::string& name : outcome.names) {
        EXPECT_FALSE(name.starts_with(".")) << name << " was left";
      }
      if (program.info.takes_break_keys && signal_number == SIGHUP &&
          outcome.status != 128 + signal_number) {
        // The dialogue takes a hang-up as the break: while it waits for
        // keys it ends so; after the last answer the run goes on to its end.
        EXPECT_TRUE(outcome.status == kExitBreak || outcome.status == kExitNormal);
        EXPECT_EQ(
            outcome.files,
            files_after(program, normal,
                        outcome.status == kExitBreak ? finished : normal.files.size(), opened));
        continue;
      }
      EXPECT_EQ(outcome.status, 128 + signal_number);
      EXPECT_EQ(outcome.files, files_after(program, normal, finished, opened));
      EXPECT_EQ(outcome.standard_output.find(" in module "), std::string::npos)
          << "no failure report";
      std::string ended = std::string(program.name) + ": ended by " + signal_name(signal_number);
      if (holding >= 0) {
        ++held_runs;
        // The file the signal waited for is finished; nothing later begun.
        const std::regex diagnostic(ended + " after .*\\\\" + program.output[holding] +
                                    " was written; no later file was begun\n");
        EXPECT_TRUE(std::regex_match(outcome.standard_error, diagnostic)) << outcome.standard_error;
      } else {
        ++ended_runs;
        const std::regex diagnostic(ended +
                                    "(; .*\\\\[A-Z.]+ was not written| after .*\\\\[A-Z.]+ was "
                                    "written; no later file was begun)?\n");
        EXPECT_TRUE(std::regex_match(outcome.standard_error, diagnostic)) << outcome.standard_error;
      }
      if (::testing::Test::HasFailure()) return;  // one broken run tells enough
    }
  }
  EXPECT_GT(ended_runs, 0);
  if (!program.second_name.empty()) {
    EXPECT_GT(held_runs, 0);
  }
  std::printf("%s: %d calls, %d runs ended at once, %d after the file written in place\n",
              program.name, normal.calls, ended_runs, held_runs);
}

std::string player_file(int players) {
  std::string bytes = " 1 \r\n01-02-2026\r\n " + std::to_string(players) + " \r\n";
  for (int i = 1; i <= players; ++i) {
    bytes += "\"id" + std::to_string(i) + "\",\"Player number " + std::to_string(i) +
             "\",\"01-02-2026\"," + std::to_string((i * 37) % 50 * 100 - 700) + "\r\n";
  }
  return bytes;
}

const Files kRankSetup = {{"FELT.CFG", "a\r\nb\r\nc\r\nd\r\nbull.ans\r\nbull.asc\r\n2\r\n"},
                          {"PLAYERIN.DAT", player_file(24)},
                          {"BULL.ASC", std::string(3000, 'o')}};

TEST(TerminationSignal, FeltrankLeavesTheBulletinItIsWritingAsItWas) {
  // The plain bulletin is replaced, the colour bulletin created; each takes
  // several write-outs.
  sweep({"feltrank",
         kFeltrankProgram,
         feltrank_main_routine,
         "felt.cfg",
         kRankSetup,
         {"BULL.ASC", "BULL.ANS"}});
}

TEST(TerminationSignal, FeltrankFinishesABulletinWrittenInPlace) {
  // The plain bulletin has a second name, so it is written in place.
  sweep({"feltrank",
         kFeltrankProgram,
         feltrank_main_routine,
         "felt.cfg",
         kRankSetup,
         {"BULL.ASC", "BULL.ANS"},
         "",
         "PLAIN.TXT"});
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

// The real programs, started from a forked test process whose children
// are watched in /proc, which a cross build's emulator cannot give them.
#ifdef FELT_TEST_EMULATOR
constexpr bool kProgramRunsNatively = false;
#else
constexpr bool kProgramRunsNatively = true;
#endif

char process_state(pid_t pid) {
  std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  std::size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

// Waits until `pid` sleeps and still sleeps a moment later: blocked in a
// call, such as opening a FIFO that nobody reads.
bool waits(pid_t pid) {
  int asleep = 0;
  for (int i = 0; i < 500 && asleep < 3; ++i) {
    asleep = process_state(pid) == 'S' ? asleep + 1 : 0;
    ::usleep(10000);
  }
  return asleep == 3;
}

// feltwipe opening a FIFO as the player file waits for a reader that never
// comes; timeout sends SIGTERM after a second (and would kill it 30 seconds
// later, so that the test cannot hang). The run ends at once, inside the
// open, and the high-score file is never begun.
TEST(TerminationSignal, EndsAWaitingOpen) {
  if (!kProgramRunsNatively) GTEST_SKIP() << "needs the program to run natively, not emulated";
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("PLAYERIN.DAT").c_str(), 0600), 0);
  write_file(dir.file("HISCORE.DAT"), "\"\",\"Ann\",900\r\n");
  RunWithErrors run = run_program_with_errors(
      dir.path(), "timeout", {"--preserve-status", "-k", "30", "1", FELTWIPE_PATH});
  EXPECT_EQ(run.run.status, 143);
  EXPECT_EQ(read_file(dir.file("HISCORE.DAT")), "\"\",\"Ann\",900\r\n");
  EXPECT_EQ(directory_names(dir.path()), (std::vector<std::string>{"HISCORE.DAT", "PLAYERIN.DAT"}));
  EXPECT_EQ(run.errors, "feltwipe: ended by SIGTERM; C:" + dos_form(dir.path()) +
                            "\\PLAYERIN.DAT was not written\n");
}

// feltrank waiting at a FIFO bulletin: SIGTERM and SIGHUP end it there,
// the colour bulletin untouched; a hang-up ignored from the start (as under
// nohup) is no reason to end, and the run goes on once the FIFO is read.
TEST(TerminationSignal, RealProgramWaitingAtAFifoBulletin) {
  if (!kProgramRunsNatively) GTEST_SKIP() << "needs the program to run natively, not emulated";
  struct Case {
    int signal_number;
    bool ignored;
  } cases[] = {{SIGTERM, false}, {SIGHUP, false}, {SIGHUP, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(signal_name(c.signal_number)) + (c.ignored ? " ignored" : ""));
    TempDir dir;
    make_files(dir.path(),
               {"feltrank", kFeltrankProgram, feltrank_main_routine, "", kRankSetup, {}});
    fs::remove(dir.file("BULL.ASC"));
    ASSERT_EQ(::mkfifo(dir.file("BULL.ASC").c_str(), 0600), 0);
    write_file(dir.file("BULL.ANS"), "old colour bulletin");
    TempDir side;
    pid_t child = ::fork();
    if (child == 0) {
      int null = ::open("/dev/null", O_RDWR);
      int error = ::open(side.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(error, 2);
      ::signal(SIGTERM, SIG_DFL);
      ::signal(SIGHUP, c.ignored ? SIG_IGN : SIG_DFL);
      if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
      ::execl(FELTRANK_PATH, FELTRANK_PATH, "felt.cfg", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    EXPECT_TRUE(waits(child)) << "feltrank never waited at the FIFO";
    ::kill(child, c.signal_number);
    ::usleep(20000);
    std::string plain;
    if (c.ignored) plain = read_file(dir.file("BULL.ASC"));  // opens the FIFO, reads to its end
    int status = 0;
    ::waitpid(child, &status, 0);
    int shown = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    std::string errors = read_file(side.file("err"));
    if (c.ignored) {
      EXPECT_EQ(shown, 0) << errors;
      EXPECT_NE(plain, "");
      EXPECT_NE(read_file(dir.file("BULL.ANS")), "old colour bulletin");
      EXPECT_EQ(errors, "");
    } else {
      EXPECT_EQ(shown, 128 + c.signal_number);
      EXPECT_EQ(read_file(dir.file("BULL.ANS")), "old colour bulletin");
      EXPECT_EQ(errors, std::string("feltrank: ended by ") + signal_name(c.signal_number) +
                            "; C:" + dos_form(dir.path()) + "\\BULL.ASC was not written\n");
    }
    for (const std::string& name : directory_names(dir.path())) {
      EXPECT_FALSE(name.starts_with(".")) << name << " was left";
    }
  }
}

}  // namespace
}  // namespace felt::testing
