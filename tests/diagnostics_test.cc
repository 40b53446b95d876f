// The diagnostic line on standard error, end to end: beside the failure
// report, which stays byte for byte as it was, it names the file as given
// and as found on the host, or the directory or drive that is missing, and
// the operating system's reason. Also the drive map, whose mistakes are
// told the same way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/expected_bulletins.h"
#include "tests/test_util.h"

namespace felt::testing {
namespace {

namespace fs = std::filesystem;

void expect_failure(const RunWithErrors& result, const std::string& text, const std::string& module,
                    const std::string& diagnostic) {
  EXPECT_EQ(result.run.status, 1);
  EXPECT_TRUE(is_failure_report(result.run.output, text, module)) << result.run.output;
  EXPECT_EQ(result.errors, diagnostic);
}

TEST(Diagnostics, MissingConfigurationAndPlayerFile) {
  TempDir dir;
  expect_failure(run_program_with_errors(dir.path(), FELTRANK_PATH, {"felt.cfg"}), "File not found",
                 "FELTRANK",
                 "feltrank: File not found: FELT.CFG (no such file in " + dir.path() + ")\n");
  write_file(dir.file("felt.cfg"), config_with_bulletins("bull.ans", "bull.asc"));
  expect_failure(run_program_with_errors(dir.path(), FELTRANK_PATH, {"felt.cfg"}), "File not found",
                 "FELTRANK",
                 "feltrank: File not found: PLAYERIN.DAT (no such file in " + dir.path() + ")\n");
}

TEST(Diagnostics, MissingDirectoryAndBadNames) {
  struct Case {
    const char* plain;
    const char* text;
    std::string detail;
  } cases[] = {
      {"news\\bull.asc", "Path not found", "NEWS\\BULL.ASC (no directory NEWS in %)"},
      {"felt.cfg\\bull.asc", "Path not found",
       "FELT.CFG\\BULL.ASC (%/felt.cfg is not a directory)"},
      {"a+b.asc", "Bad file name", "A+B.ASC"},
      {"q:\\bull.asc", "Device unavailable", "Q:\\BULL.ASC (FELT_DRIVE_Q is not set)"},
      {"lpt1", "Device unavailable", "LPT1 (a device this system has not got)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plain);
    TempDir dir;
    write_file(dir.file("felt.cfg"), config_with_bulletins("bull.ans", c.plain));
    write_file(dir.file("PLAYERIN.DAT"), kTwoPlayerFile);
    std::string detail = c.detail;
    if (std::size_t at = detail.find('%'); at != std::string::npos) {
      detail.replace(at, 1, dir.path());
    }
    expect_failure(run_program_with_errors(dir.path(), FELTRANK_PATH, {"felt.cfg"}), c.text,
                   "FELTRANK", "feltrank: " + std::string(c.text) + ": " + detail + "\n");
  }
}

TEST(Diagnostics, FullDisk) {
  TempDir dir;
  write_file(dir.file("felt.cfg"), config_with_bulletins("bull.ans", "bull.asc"));
  write_file(dir.file("PLAYERIN.DAT"), kTwoPlayerFile);
  // The plain bulletin is shorter than one write-out: the close's write-out
  // meets the limit.
  std::size_t plain_size = plain_expected(kTwoPlayerRows).size();
  RunWithErrors result = run_program_with_errors(dir.path(), "/usr/bin/prlimit",
                                                 {"--fsize=100", FELTRANK_PATH, "felt.cfg"});
  expect_failure(result, "Disk full", "FELTRANK",
                 "feltrank: Disk full: BULL.ASC (" + dir.path() + "/BULL.ASC: took 100 of " +
                     std::to_string(plain_size) + " bytes)\n");
}

// Permission bits deny root nothing, so the program runs as nobody.
TEST(Diagnostics, DirectoryWithoutWritePermission) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to change to the user nobody";
  if (!file_exists("/usr/bin/setpriv")) GTEST_SKIP() << "setpriv (util-linux) is missing";
  TempDir bin;
  fs::permissions(bin.path(), fs::perms(0755));
  fs::copy_file(FELTWIPE_PATH, bin.file("feltwipe"));
  fs::permissions(bin.file("feltwipe"), fs::perms(0755));
  TempDir dir;
  fs::permissions(dir.path(), fs::perms(0755));
  RunWithErrors result = run_program_with_errors(
      dir.path(), "/usr/bin/setpriv",
      {"--reuid=65534", "--regid=65534", "--clear-groups", bin.file("feltwipe")});
  expect_failure(result, "Path/File access error", "FELTWIPE",
                 "feltwipe: Path/File access error: PLAYERIN.DAT (" + dir.path() +
                     "/PLAYERIN.DAT: cannot create: permission denied)\n");
  EXPECT_TRUE(directory_names(dir.path()).empty());
}

// A configuration from the emulator's C: drive finds its bulletins under
// the directory that stands for that drive.
TEST(DriveMap, OldPlatformPathsFindTheirFilesUnderTheMappedDrive) {
  TempDir root;
  fs::create_directories(root.file("dos/bbs/felt"));
  fs::create_directories(root.file("dos/bulletin"));
  fs::create_directories(root.file("d"));
  std::string felt = root.file("dos/bbs/felt");
  write_file(felt + "/felt.cfg", config_with_bulletins("C:\\BULLETIN\\BULL.ANS", "D:BULL.ASC"));
  write_file(felt + "/PLAYERIN.DAT", kTwoPlayerFile);
  RunWithErrors result =
      run_program_with_errors(felt, "/usr/bin/env",
                              {"FELT_DRIVE_C=" + root.file("dos"), "FELT_DRIVE_D=" + root.file("d"),
                               FELTRANK_PATH, "felt.cfg"});
  EXPECT_EQ(result.run.status, 0) << result.run.output << result.errors;
  EXPECT_EQ(read_file(root.file("dos/bulletin/BULL.ANS")), colour_expected(kTwoPlayerRows));
  EXPECT_EQ(read_file(root.file("d/BULL.ASC")), plain_expected(kTwoPlayerRows));
}

TEST(DriveMap, WorkingDirectoryOnNoDriveStopsAtStartUp) {
  TempDir root;
  fs::create_directories(root.file("dos"));
  fs::create_directories(root.file("elsewhere"));
  RunWithErrors result = run_program_with_errors(
      root.file("elsewhere"), "/usr/bin/env", {"FELT_DRIVE_C=" + root.file("dos"), FELTWIPE_PATH});
  EXPECT_EQ(result.run.status, 1);
  EXPECT_EQ(result.run.output, "\r\nPath not found\r\n");
  EXPECT_EQ(result.errors, "feltwipe: Path not found: the working directory " +
                               root.file("elsewhere") + " is on no drive (C: is " +
                               root.file("dos") + ")\n");
  EXPECT_TRUE(directory_names(root.file("elsewhere")).empty());
  EXPECT_TRUE(directory_names(root.file("dos")).empty());
}

}  // namespace
}  // namespace felt::testing
