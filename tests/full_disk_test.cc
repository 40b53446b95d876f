// A real full disk: feltrank writes its bulletins under a file-size limit
// (RLIMIT_FSIZE), so the operating system itself takes fewer bytes than
// offered, then refuses the next write. The run must report "Disk full"
// once, keep exactly the bytes that fitted, and keep a bulletin finished
// before the limit was reached.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/test_util.h"

namespace felt::testing {
namespace {

const std::string kConfig =
    "C:\\DOOR\\DOOR.SYS\r\nThe Felt BBS\r\nSam\r\nSysop\r\nbull.ans\r\nbull.asc\r\n2\r\n";

// Twelve players with long names, so that each bulletin takes more than
// one 512-byte write-out.
std::string player_file() {
  std::string bytes = " 1 \r\n12-12-2026\r\n 12 \r\n";
  for (int i = 1; i <= 12; ++i) {
    bytes += "\"\",\"A player with a long name, number " + std::to_string(i) +
             "\",\"12-12-2026\"," + std::to_string(i * 250) + "\r\n";
  }
  return bytes;
}

struct Bulletins {
  std::string plain;
  std::string colour;
};

RunResult run_rank(const TempDir& dir, std::size_t file_size_limit) {
  write_file(dir.file("FELT.CFG"), kConfig);
  write_file(dir.file("PLAYERIN.DAT"), player_file());
  ChildLimits limits;
  limits.file_size_bytes = file_size_limit;
  limits.cpu_seconds = 20;
  return run_program_limited(dir.path(), FELTRANK_PATH, {"felt.cfg"}, limits);
}

TEST(FullDisk, BulletinKeepsExactlyTheBytesThatFitted) {
  Bulletins complete;
  {
    TempDir dir;
    RunResult run = run_rank(dir, 0);
    ASSERT_EQ(run.status, 0) << run.output;
    complete = {read_file(dir.file("BULL.ASC")), read_file(dir.file("BULL.ANS"))};
  }
  ASSERT_GT(complete.plain.size(), 700u);
  ASSERT_GT(complete.colour.size(), complete.plain.size() + 512);
  const std::regex disk_full(
      "\r\nDisk full in module FELTRANK at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");

  struct Case {
    const char* what;
    std::size_t limit;
  } cases[] = {
      {"the first write-out of the plain bulletin is cut", 100},
      {"the plain bulletin fills the limit at a write-out", 512},
      {"the second write-out of the plain bulletin is cut", 700},
      {"the plain bulletin fits exactly; the colour one is cut", complete.plain.size()},
      {"the colour bulletin is cut in a later write-out", complete.colour.size() - 300},
      {"the colour bulletin is cut in its last write-out", complete.colour.size() - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    RunResult run = run_rank(dir, c.limit);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(std::regex_match(run.output, disk_full)) << run.output;
    std::string plain = read_file(dir.file("BULL.ASC"));
    EXPECT_EQ(plain, complete.plain.substr(0, c.limit));
    if (c.limit < complete.plain.size()) {
      EXPECT_FALSE(file_exists(dir.file("BULL.ANS")));
    } else {
      EXPECT_EQ(read_file(dir.file("BULL.ANS")), complete.colour.substr(0, c.limit));
    }
  }
}

}  // namespace
}  // namespace felt::testing
