// The longest text an item can hold is 32,767 bytes. A longer value is
// refused where it enters, while the files are read, so that no bulletin
// is begun that could not be finished.
#include <gtest/gtest.h>

#include <string>

#include "tests/expected_bulletins.h"
#include "tests/test_util.h"

namespace felt::testing {
namespace {

const std::string kConfig =
    "C:\\DOOR\\DOOR.SYS\r\nThe Felt BBS\r\nSam\r\nSysop\r\nbull.ans\r\nbull.asc\r\n2\r\n";

std::string player_file(const std::string& name) {
  return " 1 \r\n12-12-2026\r\n 2 \r\n\"\",\"" + name + "\",\"12-12-2026\",500\r\n" +
         "\"\",\"Ann\",\"12-12-2026\",1000\r\n";
}

TEST(LongestText, NameOfTheLongestLengthIsShownWhole) {
  TempDir dir;
  const std::string name(32767, 'n');
  write_file(dir.file("FELT.CFG"), kConfig);
  write_file(dir.file("PLAYERIN.DAT"), player_file(name));
  RunResult run = run_program_in(dir.path(), FELTRANK_PATH, {"felt.cfg"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "");
  const BulletinRows rows = {{"Ann", " 1000"}, {name, " 500"}};
  // Compared as booleans: a failure would print 32 KiB of the name.
  EXPECT_TRUE(read_file(dir.file("BULL.ASC")) == plain_expected(rows));
  EXPECT_TRUE(read_file(dir.file("BULL.ANS")) == colour_expected(rows));
}

// One byte more is refused while the player file is read: the bulletins of
// the last run stay as they were.
TEST(LongestText, LongerValueIsOutOfStringSpaceBeforeAnyBulletin) {
  struct Case {
    const char* what;
    std::string config;
    std::string players;
  } cases[] = {
      {"a quoted name", kConfig, player_file(std::string(32768, 'n'))},
      {"a name without quotes", kConfig,
       " 1 \r\n12-12-2026\r\n 1 \r\n\"\"," + std::string(32768, 'n') + ",\"12-12-2026\",5\r\n"},
      {"a bulletin path",
       "a\r\nb\r\nc\r\nd\r\n" + std::string(32768, 'p') + "\r\nbull.asc\r\n2\r\n",
       player_file("Bob")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.file("FELT.CFG"), c.config);
    write_file(dir.file("PLAYERIN.DAT"), c.players);
    write_file(dir.file("BULL.ASC"), "last night's plain bulletin\r\n");
    write_file(dir.file("BULL.ANS"), "last night's colour bulletin\r\n");
    RunResult run = run_program_in(dir.path(), FELTRANK_PATH, {"felt.cfg"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output.rfind("\r\nOut of string space in module FELTRANK at address ", 0), 0u)
        << run.output;
    EXPECT_EQ(read_file(dir.file("BULL.ASC")), "last night's plain bulletin\r\n");
    EXPECT_EQ(read_file(dir.file("BULL.ANS")), "last night's colour bulletin\r\n");
  }
}

}  // namespace
}  // namespace felt::testing
