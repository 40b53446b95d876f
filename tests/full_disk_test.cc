// A real full disk: feltrank writes its bulletins under a file-size limit
// (RLIMIT_FSIZE) set at every byte of each bulletin, so the operating
// system itself takes fewer bytes than offered, then refuses the next
// write; and on a small file system that is full. The run must report
// "Disk full" once, leave the bulletin it was writing exactly as it was,
// keep a bulletin finished before, and leave no new file behind.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "tests/test_util.h"

namespace felt::testing {
namespace {

namespace fs = std::filesystem;

const std::string kConfig =
    "C:\\DOOR\\DOOR.SYS\r\nThe Felt BBS\r\nSam\r\nSysop\r\nbull.ans\r\nbull.asc\r\n2\r\n";
const std::string kOldPlain = "yesterday's plain bulletin\r\n";
const std::string kOldColour = "yesterday's colour bulletin\r\n";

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

void set_up(const std::string& directory) {
  write_file(directory + "/FELT.CFG", kConfig);
  write_file(directory + "/PLAYERIN.DAT", player_file());
  write_file(directory + "/BULL.ASC", kOldPlain);
  write_file(directory + "/BULL.ANS", kOldColour);
}

RunResult run_rank(const std::string& directory, std::size_t file_size_limit) {
  ChildLimits limits;
  limits.file_size_bytes = file_size_limit;
  limits.cpu_seconds = 20;
  return run_program_limited(directory, FELTRANK_PATH, {"felt.cfg"}, limits);
}

const std::regex kDiskFull(
    "\r\nDisk full in module FELTRANK at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");

TEST(FullDisk, EveryByteOfEachBulletin) {
  std::string plain;
  std::string colour;
  {
    TempDir dir;
    set_up(dir.path());
    RunResult run = run_rank(dir.path(), 0);
    ASSERT_EQ(run.status, 0) << run.output;
    plain = read_file(dir.file("BULL.ASC"));
    colour = read_file(dir.file("BULL.ANS"));
  }
  ASSERT_GT(plain.size(), 700u);
  ASSERT_GT(colour.size(), plain.size() + 512);
  // From a limit of one byte to one byte short of the colour bulletin:
  // first the plain bulletin fails at each of its bytes, then, finished,
  // the colour one at each of its.
  TempDir dir;
  for (std::size_t limit = 1; limit < colour.size(); ++limit) {
    SCOPED_TRACE("a file-size limit of " + std::to_string(limit) + " bytes");
    set_up(dir.path());
    RunResult run = run_rank(dir.path(), limit);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(std::regex_match(run.output, kDiskFull)) << run.output;
    EXPECT_EQ(read_file(dir.file("BULL.ASC")), limit < plain.size() ? kOldPlain : plain);
    EXPECT_EQ(read_file(dir.file("BULL.ANS")), kOldColour);
    EXPECT_EQ(directory_names(dir.path()),
              (std::vector<std::string>{"BULL.ANS", "BULL.ASC", "FELT.CFG", "PLAYERIN.DAT"}))
        << "a new file was left";
    if (::testing::Test::HasFailure()) break;  // one broken limit tells enough
  }
}

// A file system of its own, 64 KiB, all but filled: the new bulletin's
// first write-out finds no space. Needs a tmpfs mounted, which only root
// can do where the system allows it.
TEST(FullDisk, SmallFileSystemThatIsFull) {
  TempDir dir;
  if (::mount("felt-test", dir.path().c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                 << "); runs as root where mount works";
  }
  set_up(dir.path());
  {
    // Whatever room is left goes to a filler file.
    std::ofstream filler(dir.file("FILLER"), std::ios::binary);
    std::string block(4096, 'f');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) filler.flush();
  }
  RunResult run = run_rank(dir.path(), 0);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(std::regex_match(run.output, kDiskFull)) << run.output;
  EXPECT_EQ(read_file(dir.file("BULL.ASC")), kOldPlain);
  EXPECT_EQ(read_file(dir.file("BULL.ANS")), kOldColour);
  EXPECT_EQ(
      directory_names(dir.path()),
      (std::vector<std::string>{"BULL.ANS", "BULL.ASC", "FELT.CFG", "FILLER", "PLAYERIN.DAT"}));
  EXPECT_EQ(::umount2(dir.path().c_str(), MNT_DETACH), 0) << std::strerror(errno);
}

}  // namespace
}  // namespace felt::testing
