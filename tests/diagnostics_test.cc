// The diagnostic line on standard error, end to end: beside the failure
// report, which stays byte for byte as it was, it names the file as given
// and as found on the host, or the directory or drive that is missing, and
// the operating system's reason. Also the drive map, whose mistakes are
// told the same way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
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

// A player file of `players` records, record `bad` with the score `score`,
// whose header counts `count` records (`players` when 0).
std::string players_with_score(int players, int bad, const std::string& score, int count = 0) {
  std::string bytes =
      " 1 \r\n12-12-2026\r\n " + std::to_string(count > 0 ? count : players) + " \r\n";
  for (int i = 1; i <= players; ++i) {
    bytes += "\"\",\"Player " + std::to_string(i) + "\",\"12-12-2026\"," +
             (i == bad ? score : std::to_string(i)) + "\r\n";
  }
  return bytes;
}

// Each failure that used to name no file and no place now says which file,
// which record and line, and what stood there; the report on standard
// output stays as it was.
TEST(Diagnostics, PointAtTheBadRecord) {
  const std::string good_config = config_with_bulletins("bull.ans", "bull.asc");
  // Over the length limit from the root: shown cut.
  std::string long_path = "C:";
  for (int i = 0; i < 15; ++i) long_path += "\\DDDDDDDD";
  struct Case {
    const char* what;
    std::string config;
    std::string players;  // no player file when empty
    const char* text;
    std::string detail;  // % for the directory
  } cases[] = {
      {"empty player file", good_config, std::string("\x1a"), "Input past end of file",
       "PLAYERIN.DAT line 1: the file ends before the first header field (%/PLAYERIN.DAT)"},
      {"header cut short", good_config, " 1 \r\n12-12-2026\r\n", "Input past end of file",
       "PLAYERIN.DAT line 3: the file ends before the record count (%/PLAYERIN.DAT)"},
      {"count larger than the records", good_config, players_with_score(2, 0, "", 5),
       "Input past end of file",
       "PLAYERIN.DAT record 3, line 6: the file ends before the ident; the header counts 5 "
       "records (%/PLAYERIN.DAT)"},
      {"record cut short", good_config, players_with_score(1, 0, "", 2) + "\"\",\"Bob\",",
       "Input past end of file",
       "PLAYERIN.DAT record 2, line 5: the file ends before the date; the header counts 2 "
       "records (%/PLAYERIN.DAT)"},
      {"6,000 players", good_config, " 1 \r\n12-12-2026\r\n 6000 \r\n", "Out of memory",
       "PLAYERIN.DAT line 3: the header counts 6000 players; at most 5119 fit (%/PLAYERIN.DAT)"},
      {"count beyond an integer", good_config, " 1 \r\n12-12-2026\r\n 40000 \r\n", "Overflow",
       "PLAYERIN.DAT line 3: the header counts 40000 players; at most 5119 fit "
       "(%/PLAYERIN.DAT)"},
      {"negative count", good_config, " 1 \r\n12-12-2026\r\n-1\r\n", "Subscript out of range",
       "PLAYERIN.DAT line 3: the header counts -1 players; at most 5119 fit (%/PLAYERIN.DAT)"},
      {"count beyond a number", good_config, " 1 \r\n12-12-2026\r\n 1E39 \r\n", "Overflow",
       "PLAYERIN.DAT line 3: record count \"1E39\" (%/PLAYERIN.DAT)"},
      // Past the first block of the file, which is read again to count
      // its lines.
      {"score 1E39 in one of 5,119 records", good_config, players_with_score(5119, 4000, "1E39"),
       "Overflow", "PLAYERIN.DAT record 4000, line 4003: score \"1E39\" (%/PLAYERIN.DAT)"},
      {"score 1E39 early", good_config, players_with_score(20, 17, "1E39"), "Overflow",
       "PLAYERIN.DAT record 17, line 20: score \"1E39\" (%/PLAYERIN.DAT)"},
      {"score with a control byte", good_config, players_with_score(3, 2, "12.5&\x1b"),
       "Type mismatch", "PLAYERIN.DAT record 2, line 5: score \"12.5&^[\" (%/PLAYERIN.DAT)"},
      {"short configuration", "\r\nThe Felt BBS\r\nSam\r\nSysop\r\n", kTwoPlayerFile,
       "Input past end of file",
       "FELT.CFG line 5: the file ends before the fifth field, the colour bulletin's path "
       "(%/FELT.CFG)"},
      {"empty configuration", "", kTwoPlayerFile, "Input past end of file",
       "FELT.CFG line 1: the file ends before the first field, the drop file's path "
       "(%/FELT.CFG)"},
      {"empty plain-text bulletin path", config_with_bulletins("bull.ans", ""), kTwoPlayerFile,
       "Bad file name or number",
       "FELT.CFG: its sixth field, the plain-text bulletin's path, is empty (%/FELT.CFG)"},
      // Text from a file never reaches the terminal as it is.
      {"name holding ESC", config_with_bulletins("bull.ans", "bull\x1b[2J.asc"), kTwoPlayerFile,
       "Bad file name", "BULL^[[2J.ASC"},
      {"long name", config_with_bulletins("bull.ans", long_path), kTwoPlayerFile, "Bad file name",
       long_path.substr(0, 40) + "..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.file("FELT.CFG"), c.config);
    write_file(dir.file("PLAYERIN.DAT"), c.players);
    std::string detail = c.detail;
    for (std::size_t at; (at = detail.find('%')) != std::string::npos;) {
      detail.replace(at, 1, dir.path());
    }
    expect_failure(run_program_with_errors(dir.path(), FELTRANK_PATH, {"felt.cfg"}), c.text,
                   "FELTRANK", "feltrank: " + std::string(c.text) + ": " + detail + "\n");
    EXPECT_FALSE(file_exists(dir.file("BULL.ASC")));
  }
}

// Answers that end in line feeds (a here-document) all run into the first
// answer; the diagnostic names the answer that the input ended in, by the
// question's number however often it was asked.
TEST(Diagnostics, FeltconfNamesTheAnswerTheInputEndedIn) {
  struct Case {
    const char* input;
    std::string detail;
  } cases[] = {
      {"", "standard input ended inside answer 1"},
      {"felt.cfg\n\nThe Felt BBS\nSam\nSysop\n\n\n2\n",
       "standard input ended inside answer 1; answers end with a carriage return, not a line "
       "feed"},
      {"felt.cfg\r\rThe Felt BBS\r", "standard input ended inside answer 4"},
      // A refused answer asks question 2 again; it is still answer 2.
      {"felt.cfg\ra,b\rc,d\r", "standard input ended inside answer 2"},
      {"felt.cfg\r\rBBS\nName\r", "standard input ended inside answer 4"},
      {"felt.cfg\r\rBBS\nName",
       "standard input ended inside answer 3; answers end with a "
       "carriage return, not a line feed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    TempDir dir;
    RunWithErrors result = run_program_with_errors(dir.path(), FELTCONF_PATH, {}, c.input);
    EXPECT_EQ(result.run.status, 1);
    EXPECT_EQ(result.errors, "feltconf: Input past end of file: " + c.detail + "\n");
    EXPECT_TRUE(directory_names(dir.path()).empty());
  }
}

// A working directory so deep that the DOS form of a correct name breaks
// the length limit: each program says how long the path would be, how much
// of it the working directory takes, and which drive variable shortens it.
TEST(Diagnostics, WorkingDirectoryTooDeepForThePathLimit) {
  TempDir root;
  std::string deep = root.path();
  // /tmp/felt-test-XXXXXX is C:\TMP\FELT-TES.T-X, 19 characters; with 13
  // levels of 8 the working directory takes 123.
  for (int level = 0; level < 13; ++level) deep += "/level" + std::to_string(10 + level);
  fs::create_directories(deep);
  struct Case {
    const char* program;
    std::vector<std::string> args;
    const char* input;
    const char* module;
    std::string name;
  } cases[] = {
      {FELTRANK_PATH, {"felt.cfg"}, "", "FELTRANK", "FELT.CFG"},
      {FELTCONF_PATH, {}, "\r\r\r\r\r\r\r\r", "FELTCONF", "FELT.CFG"},
      {FELTWIPE_PATH, {}, "", "FELTWIPE", "PLAYERIN.DAT"},
  };
  const std::regex form(
      "(.*): Bad file name: (.*) \\(the full path would be ([0-9]+) characters, over the limit "
      "of 129, as the working directory's DOS form takes ([0-9]+); set FELT_DRIVE_C to the "
      "working directory or a directory above it to shorten that\\)\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    RunWithErrors result = run_program_with_errors(deep, c.program, c.args, c.input);
    EXPECT_EQ(result.run.status, 1);
    EXPECT_NE(result.run.output.find("\r\nBad file name in module " + std::string(c.module)),
              std::string::npos)
        << result.run.output;
    std::smatch match;
    ASSERT_TRUE(std::regex_match(result.errors, match, form)) << result.errors;
    EXPECT_EQ(match[2].str(), c.name);
    const int full = std::stoi(match[3].str());
    const int directory = std::stoi(match[4].str());
    // "\" and the name after the working directory's own DOS form, which
    // alone fits.
    EXPECT_EQ(full, directory + 1 + static_cast<int>(c.name.size()));
    EXPECT_GT(full, 129);
    EXPECT_LE(directory, 129);
    EXPECT_TRUE(directory_names(deep).empty());
  }
  // Mapped nearer, as the diagnostic says, the same run succeeds.
  RunWithErrors mapped =
      run_program_with_errors(deep, "/usr/bin/env", {"FELT_DRIVE_C=" + deep, FELTWIPE_PATH});
  EXPECT_EQ(mapped.run.status, 0) << mapped.errors;
  EXPECT_TRUE(file_exists(deep + "/PLAYERIN.DAT"));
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
