// How the programs find their files on the host, end to end: a backup
// copy beside every data file is never taken for it, a directory that can
// be searched but not listed still leads to its files, and a bulletin that
// is a symbolic link to a file not made yet is written where the link
// points.
#include <grp.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/expected_bulletins.h"
#include "tests/test_util.h"

namespace felt::testing {
namespace {

namespace fs = std::filesystem;

const std::string kConfig =
    "C:\\DOOR\\DOOR.SYS\r\nThe Felt BBS\r\nSam\r\nSysop\r\nbull.ans\r\nbull.asc\r\n2\r\n";
const std::string kLivePlayers =
    " 1 \r\n12-12-2026\r\n 2 \r\n\"\",\"The House\",\"12-12-2026\",1000\r\n"
    "\"\",\"Sam\",\"12-12-2026\",250\r\n";
const BulletinRows kLiveRows = {{"The House", " 1000"}, {"Sam", " 250"}};

// Backup names that an editor, a sysop or a script leaves beside a file:
// each would have to be cut to fit eight-and-three.
std::vector<std::string> backups_of(const std::string& name) {
  return {name + "~", name + "-old", name + ".bak", name + "_2025", "old." + name};
}

// Writes `live` under its lower-case name and a stale copy under every
// backup name (in capitals, which sort first); gives the backups' bytes.
std::map<std::string, std::string> plant(const TempDir& dir, const std::string& name,
                                         const std::string& live) {
  std::map<std::string, std::string> planted;
  if (!live.empty()) write_file(dir.file(name), live);
  std::string capitals = name;
  for (char& c : capitals) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const std::string& backup : backups_of(capitals)) {
    planted[backup] = "stale copy of " + backup + "\r\n";
    write_file(dir.file(backup), planted[backup]);
  }
  return planted;
}

void expect_untouched(const TempDir& dir, const std::map<std::string, std::string>& planted) {
  for (const auto& [name, bytes] : planted) EXPECT_EQ(read_file(dir.file(name)), bytes) << name;
}

TEST(BackupNames, FeltwipeReplacesOnlyTheLiveFiles) {
  TempDir dir;
  auto players = plant(dir, "playerin.dat", kLivePlayers);
  auto scores = plant(dir, "hiscore.dat", "\"\",\"Sam\",250\r\n");
  RunResult run = run_program_in(dir.path(), FELTWIPE_PATH, {});
  EXPECT_EQ(run.status, 0) << run.output;
  std::string player_file = read_file(dir.file("playerin.dat"));
  EXPECT_TRUE(is_fresh_player_file(player_file)) << player_file;
  EXPECT_EQ(read_file(dir.file("hiscore.dat")), "\"\",\"Nobody\",0\r\n");
  EXPECT_FALSE(file_exists(dir.file("PLAYERIN.DAT")));
  EXPECT_FALSE(file_exists(dir.file("HISCORE.DAT")));
  expect_untouched(dir, players);
  expect_untouched(dir, scores);
}

TEST(BackupNames, FeltrankReadsAndWritesOnlyTheLiveFiles) {
  TempDir dir;
  std::map<std::string, std::string> planted;
  for (const auto& [name, live] :
       std::map<std::string, std::string>{{"felt.cfg", kConfig},
                                          {"playerin.dat", kLivePlayers},
                                          {"bull.asc", "last night's plain bulletin\r\n"},
                                          {"bull.ans", "last night's colour bulletin\r\n"}}) {
    planted.merge(plant(dir, name, live));
  }
  // A longer name that would be cut to the configuration's.
  write_file(dir.file("felt.cfgx"), "C:\\X\r\nX\r\nX\r\nX\r\nstale.ans\r\nstale.asc\r\n2\r\n");
  planted["felt.cfgx"] = read_file(dir.file("felt.cfgx"));
  RunResult run = run_program_in(dir.path(), FELTRANK_PATH, {"felt.cfg"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(read_file(dir.file("bull.asc")), plain_expected(kLiveRows));
  EXPECT_EQ(read_file(dir.file("bull.ans")), colour_expected(kLiveRows));
  expect_untouched(dir, planted);
  EXPECT_FALSE(file_exists(dir.file("STALE.ASC")));
}

TEST(BackupNames, ABackupAloneIsNoFile) {
  TempDir dir;
  write_file(dir.file("FELT.CFG"), kConfig);
  write_file(dir.file("PLAYERIN.DAT~"), kLivePlayers);
  RunResult run = run_program_in(dir.path(), FELTRANK_PATH, {"felt.cfg"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(is_failure_report(run.output, "File not found", "FELTRANK")) << run.output;
  EXPECT_FALSE(file_exists(dir.file("BULL.ASC")));
}

// Runs `program` as the unprivileged user nobody, for whom permission bits
// count (the tests run as root, where they deny nothing). The program is
// copied where nobody may run it.
class AsNobody : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to change to the user nobody";
    if (!file_exists("/usr/bin/setpriv")) GTEST_SKIP() << "setpriv (util-linux) is missing";
    fs::permissions(bin_.path(), fs::perms(0755));
  }
  RunResult run(const std::string& directory, const std::string& program,
                const std::vector<std::string>& args) {
    std::string copy = bin_.file(fs::path(program).filename());
    fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
    fs::permissions(copy, fs::perms(0755));
    std::vector<std::string> all = {"--reuid=65534", "--regid=65534", "--clear-groups", copy};
    all.insert(all.end(), args.begin(), args.end());
    return run_program_in(directory, "/usr/bin/setpriv", all);
  }
  TempDir bin_;
};

TEST_F(AsNobody, SearchableDirectoryThatCannotBeListed) {
  TempDir dir;
  // The command tail comes in capitals, so the configuration is found only
  // under its name in capitals.
  write_file(dir.file("FELT.CFG"), kConfig);
  write_file(dir.file("playerin.dat"), kLivePlayers);
  write_file(dir.file("HISCORE.DAT"), "old");
  for (const char* name : {"FELT.CFG", "playerin.dat", "HISCORE.DAT"}) {
    fs::permissions(dir.file(name), fs::perms(0666));
  }
  // Search and write, but no listing: each name is looked for in capitals,
  // then as the program gives it.
  fs::permissions(dir.path(), fs::perms(0733));
  RunResult rank = run(dir.path(), FELTRANK_PATH, {"felt.cfg"});
  EXPECT_EQ(rank.status, 0) << rank.output;
  EXPECT_EQ(read_file(dir.file("BULL.ASC")), plain_expected(kLiveRows));
  EXPECT_EQ(read_file(dir.file("BULL.ANS")), colour_expected(kLiveRows));

  RunResult wipe = run(dir.path(), FELTWIPE_PATH, {});
  EXPECT_EQ(wipe.status, 0) << wipe.output;
  std::string player_file = read_file(dir.file("playerin.dat"));
  EXPECT_TRUE(is_fresh_player_file(player_file)) << player_file;
  EXPECT_EQ(read_file(dir.file("HISCORE.DAT")), "\"\",\"Nobody\",0\r\n");
  fs::permissions(dir.path(), fs::perms(0700));
}

TEST(DanglingLink, BulletinIsWrittenWhereTheLinkPoints) {
  TempDir dir;
  write_file(dir.file("FELT.CFG"), kConfig);
  write_file(dir.file("PLAYERIN.DAT"), kLivePlayers);
  fs::create_directory(dir.file("www"));
  fs::create_symlink("www/plain.txt", dir.file("bull.asc"));
  fs::create_symlink(dir.file("www/colour.ans"), dir.file("BULL.ANS"));
  RunResult run = run_program_in(dir.path(), FELTRANK_PATH, {"felt.cfg"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(read_file(dir.file("www/plain.txt")), plain_expected(kLiveRows));
  EXPECT_EQ(read_file(dir.file("www/colour.ans")), colour_expected(kLiveRows));
  EXPECT_TRUE(fs::is_symlink(dir.file("bull.asc")));
  EXPECT_TRUE(fs::is_symlink(dir.file("BULL.ANS")));
}

TEST(DanglingLink, MissingTargetDirectoryIsPathNotFound) {
  TempDir dir;
  write_file(dir.file("FELT.CFG"), kConfig);
  write_file(dir.file("PLAYERIN.DAT"), kLivePlayers);
  fs::create_symlink("nowhere/plain.txt", dir.file("bull.asc"));
  RunResult run = run_program_in(dir.path(), FELTRANK_PATH, {"felt.cfg"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(is_failure_report(run.output, "Path not found", "FELTRANK")) << run.output;
  EXPECT_FALSE(file_exists(dir.file("nowhere")));
}

}  // namespace
}  // namespace felt::testing
