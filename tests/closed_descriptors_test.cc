// Programs started without standard input, output or error, as a daemon or
// a careless cron line starts them: no file they open may take descriptor
// 0, 1 or 2, or console bytes and failure reports meant for those would be
// written into it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/test_util.h"

namespace felt::testing {
namespace {

// Runs `program` through the shell with `closing` (such as ">&-") applied.
// "$@" holds the program itself when an emulator runs it as "$0".
RunResult run_closed(const std::string& directory, const std::string& program,
                     const std::string& closing, const std::string& input = "") {
  return run_program_in(directory, "/bin/sh", {"-c", "exec \"$0\" \"$@\" " + closing, program},
                        input);
}

TEST(ClosedStandardDescriptors, FailureReportNeverLandsInTheFileOpenedFirst) {
  struct Case {
    const char* closing;
    bool output_closed;
  } cases[] = {
      {">&-", true}, {"<&- >&- 2>&-", true}, {"2>&-", false}, {"<&-", false}, {"<&- 2>&-", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.closing);
    TempDir dir;
    // A directory where the high-score file belongs makes the run fail
    // after the player file has been written and closed.
    std::filesystem::create_directory(dir.file("hiscore.dat"));
    RunResult run = run_closed(dir.path(), FELTWIPE_PATH, c.closing);
    EXPECT_EQ(run.status, 1);
    std::string player_file = read_file(dir.file("PLAYERIN.DAT"));
    EXPECT_TRUE(is_fresh_player_file(player_file)) << player_file;
    if (c.output_closed) {
      EXPECT_EQ(run.output, "");
    } else {
      EXPECT_TRUE(is_failure_report(run.output, "Path/File access error", "FELTWIPE"))
          << run.output;
    }
  }
}

TEST(ClosedStandardDescriptors, ConfigurationHoldsTheAnswersOnly) {
  const std::string answers =
      "felt.cfg\r\nC:\\DOOR\\DOOR.SYS\r\nThe Felt BBS\r\nSam\r\nSysop\r\n\r\n\r\n2\r\n";
  const std::string config =
      "C:\\DOOR\\DOOR.SYS\r\nThe Felt BBS\r\nSam\r\nSysop\r\nbull.ans\r\nbull.asc\r\n2\r\n";
  for (const char* closing : {">&-", ">&- 2>&-"}) {
    SCOPED_TRACE(closing);
    TempDir dir;
    RunResult run = run_closed(dir.path(), FELTCONF_PATH, closing, answers);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(read_file(dir.file("FELT.CFG")), config);
  }
}

}  // namespace
}  // namespace felt::testing
