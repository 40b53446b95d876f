// A player file whose lines end in line feeds alone, as a Linux editor or a
// text-mode transfer leaves it, is refused before a bulletin is written:
// read by the field rules it would publish an empty or garbled top ten.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/test_util.h"

namespace felt::testing {
namespace {

const std::string kConfig = "\r\nThe Felt BBS\r\nSam\r\nSysop\r\nbull.ans\r\nbull.asc\r\n2\r\n";
const std::string kOldPlain = "yesterday's plain bulletin\r\n";
const std::string kOldColour = "yesterday's colour bulletin\r\n";

struct Outcome {
  RunResult run;
  std::string errors;
  std::string plain;
  std::string colour;
};

Outcome rank_with(const std::string& players) {
  TempDir dir;
  write_file(dir.file("FELT.CFG"), kConfig);
  write_file(dir.file("PLAYERIN.DAT"), players);
  write_file(dir.file("BULL.ASC"), kOldPlain);
  write_file(dir.file("BULL.ANS"), kOldColour);
  CapturedStderr errors;
  Outcome outcome{run_program_in(dir.path(), FELTRANK_PATH, {"felt.cfg"}), "", "", ""};
  outcome.errors = errors.text();
  outcome.plain = read_file(dir.file("BULL.ASC"));
  outcome.colour = read_file(dir.file("BULL.ANS"));
  return outcome;
}

TEST(LineFeedPlayerFile, RefusedBeforeAnyBulletinIsWritten) {
  const char* files[] = {
      " 1 \n12-12-2026\n 2 \n\"\",\"Ann\",\"12-12-2026\",900\n\"\",\"Bob\",\"12-12-2026\",500\n",
      // A carriage return after the first line feed does not count.
      " 1 \n12-12-2026\r\n 1 \r\n\"\",\"Ann\",\"12-12-2026\",900\r\n",
      "\n",
  };
  for (const char* players : files) {
    SCOPED_TRACE(players);
    Outcome outcome = rank_with(players);
    EXPECT_EQ(outcome.run.status, 1);
    EXPECT_EQ(
        outcome.run.output.rfind("\r\nBad record number in module FELTRANK at address 1F2A:", 0),
        0u)
        << outcome.run.output;
    EXPECT_EQ(outcome.run.output.size(), std::string("\r\nBad record number in module FELTRANK "
                                                     "at address 1F2A:0000\r\n")
                                             .size());
    EXPECT_EQ(outcome.errors.rfind("feltrank: Bad record number: playerin.dat (", 0), 0u)
        << outcome.errors;
    EXPECT_NE(outcome.errors.find("not CR LF"), std::string::npos) << outcome.errors;
    EXPECT_EQ(outcome.plain, kOldPlain);
    EXPECT_EQ(outcome.colour, kOldColour);
  }
}

// Only a line feed with no carriage return before it is refused: the
// game's own files, and files without any line feed, read as before. A file
// whose first line alone ends in CR LF is read by the field rules, where a
// lone line feed ends no field.
TEST(LineFeedPlayerFile, ACarriageReturnBeforeTheFirstLineFeedPasses) {
  struct Case {
    const char* players;
    bool ranks_ann;
  } cases[] = {
      {" 1 \r\n12-12-2026\r\n 1 \r\n\"\",\"Ann\",\"12-12-2026\",900\r\n", true},
      {" 1 ,12-12-2026, 1 ,\"\",\"Ann\",\"12-12-2026\",900", true},
      {" 1 \r\n12-12-2026\n 1 \n\"\",\"Ann\",\"12-12-2026\",900\n", false},
      {"\r 1 \n12-12-2026\n 1 \n\"\",\"Ann\",\"12-12-2026\",900\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.players);
    Outcome outcome = rank_with(c.players);
    EXPECT_EQ(outcome.run.output.find("Bad record number"), std::string::npos);
    EXPECT_EQ(outcome.errors.find("Bad record number"), std::string::npos);
    if (c.ranks_ann) {
      EXPECT_EQ(outcome.run.status, 0) << outcome.run.output;
      EXPECT_NE(outcome.plain.find("Ann"), std::string::npos) << outcome.plain;
    }
  }
}

}  // namespace
}  // namespace felt::testing
