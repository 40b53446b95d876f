// feltwipe end to end: the real executable, and in-process with a faulty
// operating-system layer.
#include "wipe/feltwipe.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>

#include "common/program/program_frame.h"
#include "tests/test_util.h"

namespace felt::testing {
namespace {

// Gives today's local date as mm-dd-yyyy, the date the tests expect feltwipe to stamp into the
// player file.
std::string today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", &local);
  return text;
}

// Lays out the fresh player file: " 1 ", the date, a count of 1, and one record for The House
// scoring 1000.
std::string expected_player_file(const std::string& date) {
  return " 1 \r\n" + date + "\r\n 1 \r\n\"\",\"The House\",\"" + date + "\",1000\r\n";
}

const std::string kExpectedHiscoreFile = "\"\",\"Nobody\",0\r\n";

TEST(Feltwipe, WritesBothFilesInCapitalsInAnEmptyDirectory) {
  TempDir dir;
  RunResult run = run_program_in(dir.path(), FELTWIPE_PATH, {});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(directory_names(dir.path()), (std::vector<std::string>{"HISCORE.DAT", "PLAYERIN.DAT"}));
  EXPECT_EQ(read_file(dir.file("PLAYERIN.DAT")), expected_player_file(today()));
  EXPECT_EQ(read_file(dir.file("HISCORE.DAT")), kExpectedHiscoreFile);
}

TEST(Feltwipe, ReplacesWhateverWasThere) {
  TempDir dir;
  // This old file has a count of 3 but 300 records, and HISCORE.DAT holds 5000 bytes. Both results
  // must still equal the fresh files exactly, so every old byte past the new content is gone.
  std::string many_players = " 1 \r\n01-01-2020\r\n 3 \r\n";
  for (int i = 0; i < 300; ++i) many_players += "\"\",\"Player\",\"01-01-2020\",12345\r\n";
  write_file(dir.file("PLAYERIN.DAT"), many_players);
  write_file(dir.file("HISCORE.DAT"), std::string(5000, 'x'));
  RunResult run = run_program_in(dir.path(), FELTWIPE_PATH, {});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(read_file(dir.file("PLAYERIN.DAT")), expected_player_file(today()));
  EXPECT_EQ(read_file(dir.file("HISCORE.DAT")), kExpectedHiscoreFile);
}

// The second file's write-out fails: the player file is already complete,
// the high-score file stays as it was (the open made it, empty), and the
// run reports it.
TEST(Feltwipe, DiskFullOnTheSecondFileLeavesACompletePlayerFile) {
  // Covers two ways a write can fail: an error return with ENOSPC, and a short write with errno 0.
  // Both must be reported as Disk full.
  struct Case {
    bool short_write;
    int error;
  } cases[] = {{false, ENOSPC}, {true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.short_write ? "short write" : "ENOSPC");
    TempDir dir;
    // The working directory moves into the temporary directory for the run, so the in-process run
    // creates its files there.
    ScopedWorkingDirectory in_dir(dir.path());
    FaultySystem faulty;
    // The second write call fails. The test expects the first write to have written the whole
    // player file before this happens.
    faulty.fail_nth_of("write", 2, c.error, c.short_write);
    ScopedSystem scoped(faulty);
    CapturedStdout captured;
    // The program runs in this process through the faulty layer installed by ScopedSystem, with
    // standard output captured.
    int status = run_program(kFeltwipeProgram, feltwipe_main_routine);
    std::string output = captured.take();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(output.rfind("\r\nDisk full in module FELTWIPE at address ", 0), 0u) << output;
    EXPECT_EQ(read_file(dir.file("PLAYERIN.DAT")), expected_player_file(today()));
    // HISCORE.DAT exists but is empty, because opening it created it and nothing was written.
    EXPECT_EQ(read_file(dir.file("HISCORE.DAT")), "");
    EXPECT_EQ(directory_names(dir.path()),
              (std::vector<std::string>{"HISCORE.DAT", "PLAYERIN.DAT"}));
  }
}

}  // namespace
}  // namespace felt::testing
