// feltrank end to end, through the real executable in a temporary directory.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/expected_bulletins.h"
#include "tests/test_util.h"

namespace felt::testing {
namespace {

// One record for player_file. The score stays text so that a test can hand the program exactly
// what the file would hold, including forms such as ".5", "-250", "12.5%" or "1E39".
struct Player {
  std::string name;
  std::string score;  // as it stands in the file
};

// Seven CR LF lines. The fifth and sixth lines are the colour and plain bulletin paths. The
// Failures cases show that an empty fifth line and a file of only five lines both make the run
// fail.
const std::string kDefaultConfig =
    "C:\\DOOR\\DOOR.SYS\r\nThe Felt BBS\r\nSam\r\nSysop\r\nbull.ans\r\nbull.asc\r\n2\r\n";

// Builds the header " 1 ", a date and a count line, then one quoted record per player. For
// example, {"Ann","5"} gives " 1 \r\n12-12-2026\r\n 1 \r\n\"\",\"Ann\",\"12-12-2026\",5\r\n".
std::string player_file(const std::vector<Player>& players, const std::string& count = "") {
  std::string bytes = " 1 \r\n12-12-2026\r\n ";
  // An explicit count lets a test claim more records than follow, such as "3" over one record, or
  // a count such as "40000" with no records at all.
  bytes += count.empty() ? std::to_string(players.size()) : count;
  bytes += " \r\n";
  for (const Player& player : players) {
    bytes += "\"\",\"" + player.name + "\",\"12-12-2026\"," + player.score + "\r\n";
  }
  return bytes;
}

// Each Rank has its own temporary directory. plain() and colour() read the bulletins by their
// capitalised names, although the configuration spells them in lower case.
struct Rank {
  TempDir dir;
  RunResult run;
  std::string plain() const { return read_file(dir.file("BULL.ASC")); }
  std::string colour() const { return read_file(dir.file("BULL.ANS")); }
};

// An empty `players` writes no player file. The missing-file case relies on this, and so does the
// feltwipe test, where PLAYERIN.DAT already exists.
void run_rank(Rank& rank, const std::string& players, const std::string& config = kDefaultConfig,
              const std::vector<std::string>& args = {"felt.cfg"}) {
  write_file(rank.dir.file("FELT.CFG"), config);
  if (!players.empty()) write_file(rank.dir.file("PLAYERIN.DAT"), players);
  rank.run = run_program_in(rank.dir.path(), FELTRANK_PATH, args);
}

TEST(Feltrank, OnePlayerBulletinsByteForByte) {
  Rank rank;
  run_rank(rank, player_file({{"The House", "1000"}}));
  ASSERT_EQ(rank.run.status, 0) << rank.run.output;
  EXPECT_EQ(rank.run.output, "");
  // A score is printed with a leading blank where the sign would go and one trailing blank. Here "
  // 1000 " follows the name padded with blanks, after an indent of 28 blanks.
  EXPECT_EQ(rank.plain(), "\r\n" + std::string(28, ' ') + "Velvet Felt Showdown\r\n\r\n" +
                              std::string(28, ' ') + "The House     " + " 1000 \r\n");
  // One row written out in full, as a caller's terminal receives it.
  EXPECT_NE(rank.colour().find("             \x1b[0;30;47m\xba \x1b[1;32;44m       The House"
                               "                    \x1b[1;31;44m 1000       \x1b[0;30;47m \xba"
                               "\x1b[0m\r\n"),
            std::string::npos);
  // Besides the single row checked above, the whole colour bulletin must match the expected frame
  // byte for byte.
  EXPECT_EQ(rank.colour(), colour_expected({{"The House", " 1000"}}));
}

TEST(Feltrank, FifteenPlayersShowTheTenBestInOrder) {
  std::vector<Player> players;
  for (int i = 1; i <= 15; ++i)
    players.push_back({"Player " + std::to_string(i), std::to_string(i * 100)});
  Rank rank;
  run_rank(rank, player_file(players));
  ASSERT_EQ(rank.run.status, 0) << rank.run.output;
  std::vector<std::pair<std::string, std::string>> rows;
  // i runs from 15 down to 6, so there are ten rows with the highest score first. Players 1 to 5
  // are dropped.
  for (int i = 15; i > 5; --i)
    rows.push_back({"Player " + std::to_string(i), " " + std::to_string(i * 100)});
  EXPECT_EQ(rank.plain(), plain_expected(rows));
  EXPECT_EQ(rank.colour(), colour_expected(rows));
}

TEST(Feltrank, RankingCases) {
  struct Case {
    const char* what;
    std::vector<Player> players;
    std::vector<std::pair<std::string, std::string>> rows;
  } cases[] = {
      {"no players", {}, {}},
      {"four players",
       {{"Ann", "10"}, {"Bob", "40"}, {"Cy", "20"}, {"Di", "30"}},
       {{"Bob", " 40"}, {"Di", " 30"}, {"Cy", " 20"}, {"Ann", " 10"}}},
      {"ties keep file order",
       {{"First", "500"}, {"Second", "900"}, {"Third", "500"}},
       {{"Second", " 900"}, {"First", " 500"}, {"Third", " 500"}}},
      {"negatives rank last",
       {{"Low", "-250"}, {"Zero", "0"}, {"Half", ".5"}},
       {{"Half", " .5"}, {"Zero", " 0"}, {"Low", "-250"}}},
      {"names of 22 and 23 characters",
       {{std::string(22, 'a'), "2"}, {std::string(23, 'b'), "1"}},
       {{std::string(22, 'a'), " 2"}, {std::string(23, 'b'), " 1"}}},
  };
  // Covered here: an empty table; a stable order for equal scores; "-250" with its minus in the
  // sign's place, below "0"; and ".5" printed without a leading zero.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rank rank;
    run_rank(rank, player_file(c.players));
    ASSERT_EQ(rank.run.status, 0) << rank.run.output;
    EXPECT_EQ(rank.plain(), plain_expected(c.rows));
    EXPECT_EQ(rank.colour(), colour_expected(c.rows));
  }
}

TEST(Feltrank, ThirteenByteScoreKeepsTheRowAt48Columns) {
  Rank rank;
  // 12345678 has more digits than the printed form keeps, so it comes out rounded as "
  // 1.234568E+07", 13 bytes with the sign's blank. The search below checks that the padding after
  // it shrinks to six blanks.
  run_rank(rank, player_file({{"Whale", "12345678"}}));
  ASSERT_EQ(rank.run.status, 0) << rank.run.output;
  EXPECT_EQ(rank.colour(), colour_expected({{"Whale", " 1.234568E+07"}}));
  EXPECT_NE(rank.colour().find("\x1b[1;31;44m 1.234568E+07      \x1b[0;30;47m"), std::string::npos);
}

TEST(Feltrank, ReadsTheFilesThatFeltwipeWrites) {
  Rank rank;
  // feltwipe runs first in the same directory, and run_rank is given "" so it does not overwrite
  // the player file. The bulletins must then show feltwipe's single record, The House with 1000.
  ASSERT_EQ(run_program_in(rank.dir.path(), FELTWIPE_PATH, {}).status, 0);
  run_rank(rank, "");
  ASSERT_EQ(rank.run.status, 0) << rank.run.output;
  EXPECT_EQ(rank.plain(), plain_expected({{"The House", " 1000"}}));
  EXPECT_EQ(rank.colour(), colour_expected({{"The House", " 1000"}}));
}

TEST(Feltrank, ConfigurationWithEmptyFirstLinesAndOtherPaths) {
  Rank rank;
  // The first four lines and the seventh are empty, and the run still succeeds. Only the two paths
  // shape the output, and they are written under capitalised names.
  run_rank(rank, player_file({{"Ann", "5"}}), "\r\n\r\n\r\n\r\ncolour.txt\r\nplain.txt\r\n\r\n");
  ASSERT_EQ(rank.run.status, 0) << rank.run.output;
  EXPECT_EQ(read_file(rank.dir.file("PLAIN.TXT")), plain_expected({{"Ann", " 5"}}));
  EXPECT_EQ(read_file(rank.dir.file("COLOUR.TXT")), colour_expected({{"Ann", " 5"}}));
}

TEST(Feltrank, Failures) {
  const std::string players = player_file({{"Ann", "5"}});
  struct Case {
    const char* what;
    std::string config;
    std::string players;
    std::vector<std::string> args;
    std::string failure;
    // plain_written is true only when the colour path fails. This means the plain bulletin is
    // finished before the colour one is opened.
    bool plain_written;
  } cases[] = {
      {"no argument", kDefaultConfig, players, {}, "Bad file name or number", false},
      {"missing configuration", kDefaultConfig, players, {"other.cfg"}, "File not found", false},
      {"five fields",
       "a\r\nb\r\nc\r\nd\r\ne\r\n",
       players,
       {"felt.cfg"},
       "Input past end of file",
       false},
      {"missing player file", kDefaultConfig, "", {"felt.cfg"}, "File not found", false},
      {"fewer records than the count",
       kDefaultConfig,
       player_file({{"Ann", "5"}}, "3"),
       {"felt.cfg"},
       "Input past end of file",
       false},
      {"count above 32767",
       kDefaultConfig,
       player_file({}, "40000"),
       {"felt.cfg"},
       "Overflow",
       false},
      {"count above 16383",
       kDefaultConfig,
       player_file({}, "20000"),
       {"felt.cfg"},
       "Subscript out of range",
       false},
      {"count of 5120",
       kDefaultConfig,
       player_file({}, "5120"),
       {"felt.cfg"},
       "Out of memory",
       false},
      {"score 12.5%",
       kDefaultConfig,
       player_file({{"Ann", "12.5%"}}),
       {"felt.cfg"},
       "Type mismatch",
       false},
      {"score 1E39",
       kDefaultConfig,
       player_file({{"Ann", "1E39"}}),
       {"felt.cfg"},
       "Overflow",
       false},
      {"empty colour path",
       "a\r\nb\r\nc\r\nd\r\n\r\nbull.asc\r\n",
       players,
       {"felt.cfg"},
       "Bad file name or number",
       true},
      {"colour path in a missing directory",
       "a\r\nb\r\nc\r\nd\r\nnodir/bull.ans\r\nbull.asc\r\n",
       players,
       {"felt.cfg"},
       "Path not found",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rank rank;
    run_rank(rank, c.players, c.config, c.args);
    EXPECT_EQ(rank.run.status, 1);
    // regex_match must cover the whole output, so the report is all that is printed. It is CR LF,
    // the failure's name, the module, and an address written as two groups of four hex digits.
    std::regex report("\r\n" + c.failure +
                      " in module FELTRANK at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
    EXPECT_TRUE(std::regex_match(rank.run.output, report)) << rank.run.output;
    EXPECT_EQ(file_exists(rank.dir.file("BULL.ASC")), c.plain_written);
    if (c.plain_written) {
      EXPECT_EQ(rank.plain(), plain_expected({{"Ann", " 5"}}));
    }
    // In none of the cases, including the colour-path ones, may BULL.ANS exist afterwards.
    EXPECT_FALSE(file_exists(rank.dir.file("BULL.ANS")));
  }
}

}  // namespace
}  // namespace felt::testing
