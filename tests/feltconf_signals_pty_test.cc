// feltconf at a terminal, ended by a signal while its dialogue waits for
// keys in raw mode: every signal that ends a run and every fault leaves the
// terminal's modes as the program found them.
#include <gtest/gtest.h>
#include <termios.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/pty_terminal.h"
#include "tests/test_util.h"

namespace felt::testing {
namespace {

bool raw(const PtyProgram& pty) { return (pty.modes().c_lflag & (ECHO | ICANON)) == 0; }

// Starts feltconf and waits until it waits for the first answer, in raw
// mode, with some of it typed.
std::unique_ptr<PtyProgram> waiting_dialogue(const TempDir& dir) {
  auto pty = std::make_unique<PtyProgram>(dir.path(), FELTCONF_PATH, std::vector<std::string>{},
                                          PtyOptions{.rows = 10, .columns = 80});
  EXPECT_TRUE(pty->wait_until([&] { return pty->cursor_column() == 19 && raw(*pty); }))
      << pty->screen();
  pty->type("felt");
  EXPECT_TRUE(pty->wait_until([&] { return pty->row(0) == "Name of CFG. File? felt"; }))
      << pty->screen();
  return pty;
}

TEST(FeltconfSignals, EndingSignalsPutTheTerminalBack) {
  struct Case {
    int signal_number;
    const char* name;
  } cases[] = {{SIGTERM, "SIGTERM"}, {SIGALRM, "SIGALRM"}, {SIGUSR1, "SIGUSR1"},
               {SIGUSR2, "SIGUSR2"}, {SIGXCPU, "SIGXCPU"}, {SIGVTALRM, "SIGVTALRM"},
               {SIGPROF, "SIGPROF"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto pty = waiting_dialogue(dir);
    pty->signal(c.signal_number);
    EXPECT_EQ(pty->wait_exit(), 128 + c.signal_number) << pty->screen();
    EXPECT_TRUE(same_modes(pty->modes(), pty->initial_modes())) << "the terminal stayed raw";
    EXPECT_TRUE(pty->wait_for_text(std::string("feltconf: ended by ") + c.name)) << pty->screen();
    EXPECT_TRUE(directory_names(dir.path()).empty()) << "a file was written";
  }
}

// A fault puts the terminal back, then ends the program as the fault does.
// The sanitizer build keeps its own handlers for a bad memory access and an
// arithmetic fault, and reports them itself.
TEST(FeltconfSignals, FaultsPutTheTerminalBackAndEndAsFaults) {
  std::vector<int> faults = {SIGABRT, SIGTRAP, SIGILL};
#if !defined(__SANITIZE_ADDRESS__)
  faults.insert(faults.end(), {SIGSEGV, SIGBUS, SIGFPE});
#endif
  for (int fault : faults) {
    SCOPED_TRACE(strsignal(fault));
    TempDir dir;
    auto pty = waiting_dialogue(dir);
    pty->signal(fault);
    EXPECT_EQ(pty->wait_exit(), 128 + fault) << pty->screen();
    EXPECT_TRUE(same_modes(pty->modes(), pty->initial_modes())) << "the terminal stayed raw";
  }
}

}  // namespace
}  // namespace felt::testing
