// feltrank --check end to end: it reads what a run reads, checks each
// bulletin path as the run's open would take it, and lists the files and the
// top ten, or fails as the run would fail; and it creates, empties, changes
// and waits on nothing, which every test checks by listing and hashing the
// door directory before and after.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/expected_bulletins.h"
#include "tests/test_util.h"

namespace felt::testing {
namespace {

namespace fs = std::filesystem;

// Everything a run could change under `root`: each entry's kind,
// permission bits, size, modification time and, for a regular file, a
// hash of its bytes. A FIFO is never opened.
std::map<std::string, std::string> snapshot(const std::string& root) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    struct stat status {};
    ::lstat(entry.path().c_str(), &status);
    std::string facts = std::to_string(status.st_mode) + " " + std::to_string(status.st_size) +
                        " " + std::to_string(status.st_mtim.tv_sec) + "." +
                        std::to_string(status.st_mtim.tv_nsec);
    if (S_ISREG(status.st_mode)) {
      facts += " " + std::to_string(std::hash<std::string>{}(read_file(entry.path())));
    }
    entries[entry.path().string()] = facts;
  }
  return entries;
}

const std::string kPlayers =
    " 1 \r\n12-12-2026\r\n 2 \r\n\"\",\"Ann\",\"12-12-2026\",900\r\n"
    "\"\",\"Bob\",\"12-12-2026\",500\r\n";

// A door directory with its configuration and player file.
struct Door {
  TempDir dir;
  explicit Door(const std::string& colour = "bull.ans", const std::string& plain = "bull.asc",
                const std::string& players = kPlayers) {
    write_file(dir.file("FELT.CFG"), config_with_bulletins(colour, plain));
    write_file(dir.file("PLAYERIN.DAT"), players);
  }
  std::string in(std::string text) const {
    for (std::size_t at; (at = text.find('%')) != std::string::npos;) {
      text.replace(at, 1, dir.path());
    }
    return text;
  }
};

// Runs `feltrank --check felt.cfg` in `door`, started by `command` (the
// program alone, or a tool such as setpriv and its arguments before it),
// and checks that nothing changed.
RunWithErrors check(const Door& door, std::vector<std::string> command = {FELTRANK_PATH}) {
  const auto before = snapshot(door.dir.path());
  command.insert(command.end(), {"--check", "felt.cfg"});
  RunWithErrors result = run_program_with_errors(door.dir.path(), command.front(),
                                                 {command.begin() + 1, command.end()});
  EXPECT_EQ(snapshot(door.dir.path()), before) << "the check changed the door directory";
  return result;
}

TEST(FeltrankCheck, ListsTheFilesAndTheTopTenOfAGoodDoor) {
  std::string players = " 1 \r\n12-12-2026\r\n 12 \r\n";
  const std::string long_name(45, 'L');
  for (int i = 1; i <= 12; ++i) {
    std::string name = i == 3 ? "Esc\x1b[2Jape" : i == 4 ? long_name : "P" + std::to_string(i);
    players += "\"\",\"" + name + "\",\"12-12-2026\"," + std::to_string(i * 10 - 40) + "\r\n";
  }
  Door door("bull.ans", "bull.asc", players);
  write_file(door.dir.file("BULL.ASC"), "yesterday's plain bulletin\r\n");
  RunWithErrors result = check(door);
  EXPECT_EQ(result.run.status, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(result.run.output,
            door.in("Configuration: FELT.CFG, read from %/FELT.CFG\n"
                    "Player file: PLAYERIN.DAT, 12 players, read from %/PLAYERIN.DAT\n"
                    "Plain-text bulletin: BULL.ASC, replaces %/BULL.ASC\n"
                    "Colour bulletin: BULL.ANS, new %/BULL.ANS\n"
                    "1. P12  80\n2. P11  70\n3. P10  60\n4. P9  50\n5. P8  40\n6. P7  30\n"
                    "7. P6  20\n8. P5  10\n9. " +
                    std::string(40, 'L') + "...  0\n10. Esc^[[2Jape -10\n"));
}

TEST(FeltrankCheck, DevicesConsoleAndLinksAreListedAsTheRunWouldWriteThem) {
  struct Case {
    const char* colour;
    std::function<void(const TempDir&)> make;
    std::string line;
  } cases[] = {
      {"nul.ans", [](const TempDir&) {},
       "Colour bulletin: NUL.ANS, writes into the device /dev/null"},
      {"con", [](const TempDir&) {}, "Colour bulletin: CON, writes to standard output"},
      {"c:\\dev\\null", [](const TempDir&) {},
       "Colour bulletin: C:\\DEV\\NULL, writes into the device /dev/null"},
      // A link to a file not made yet: the run creates that file.
      {"bull.ans",
       [](const TempDir& dir) {
         fs::create_directory(dir.file("news"));
         fs::create_symlink(dir.file("news/today.ans"), dir.file("BULL.ANS"));
       },
       "Colour bulletin: BULL.ANS, new %/BULL.ANS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    Door door(c.colour);
    c.make(door.dir);
    RunWithErrors result = check(door);
    EXPECT_EQ(result.run.status, 0) << result.errors;
    EXPECT_NE(result.run.output.find(door.in(c.line) + "\n"), std::string::npos)
        << result.run.output;
  }
}

// A FIFO that no one reads would hold the run until a reader comes; the
// check says so at once, and opens nothing that a reader would see.
TEST(FeltrankCheck, AFifoIsReportedNotWaitedOn) {
  if (!file_exists("/usr/bin/timeout")) GTEST_SKIP() << "timeout (coreutils) is missing";
  Door door;
  ASSERT_EQ(::mkfifo(door.dir.file("BULL.ANS").c_str(), 0644), 0);
  RunWithErrors result = check(door, {"/usr/bin/timeout", "20", FELTRANK_PATH});
  EXPECT_EQ(result.run.status, 0) << result.errors;
  EXPECT_NE(result.run.output.find(door.in("Colour bulletin: BULL.ANS, writes into the FIFO "
                                           "%/BULL.ANS, waiting until a reader opens it\n")),
            std::string::npos)
      << result.run.output;
}

// Every failure of the check is the one the run meets, with the same
// report text and the same diagnostic; only the location differs for a
// bulletin, whose open the check stands in for.
TEST(FeltrankCheck, FailsAsTheRunFailsAndChangesNothing) {
  struct Case {
    const char* what;
    std::string colour, plain, players;
    std::function<void(const TempDir&)> make;
    const char* text;
    std::string diagnostic;
  } cases[] = {
      {"missing bulletin directory", "bull.ans", "news\\bull.asc", kPlayers, nullptr,
       "Path not found", "Path not found: NEWS\\BULL.ASC (no directory NEWS in %)"},
      {"bad score", "bull.ans", "bull.asc",
       " 1 \r\n12-12-2026\r\n 2 \r\n\"\",\"Ann\",\"12-12-2026\",900\r\n"
       "\"\",\"Bob\",\"12-12-2026\",1E39\r\n",
       nullptr, "Overflow",
       "Overflow: PLAYERIN.DAT record 2, line 5: score \"1E39\" (%/PLAYERIN.DAT)"},
      {"a directory", "bull.ans", "bulletin", kPlayers,
       [](const TempDir& dir) { fs::create_directory(dir.file("BULLETIN")); },
       "Path/File access error", "Path/File access error: BULLETIN (%/BULLETIN: is a directory)"},
      {"a link into a missing directory", "bull.ans", "bull.asc", kPlayers,
       [](const TempDir& dir) { fs::create_symlink(dir.file("gone/x.asc"), dir.file("BULL.ASC")); },
       "Path not found",
       "Path not found: BULL.ASC (%/BULL.ASC: cannot create what it names: no such file or "
       "directory)"},
      {"a printer", "lpt1.ans", "bull.asc", kPlayers, nullptr, "Device unavailable",
       "Device unavailable: LPT1.ANS (a device this system has not got)"},
      {"the keyboard", "kybd:", "bull.asc", kPlayers, nullptr, "Bad file mode",
       "Bad file mode: KYBD:"},
      {"a wildcard", "bull.*", "bull.asc", kPlayers, nullptr, "Bad file name",
       "Bad file name: BULL.*"},
      {"an empty path", "bull.ans", "", kPlayers, nullptr, "Bad file name or number",
       "Bad file name or number: FELT.CFG: its sixth field, the plain-text bulletin's path, is "
       "empty (%/FELT.CFG)"},
      {"a drive without a directory", "q:bull.ans", "bull.asc", kPlayers, nullptr,
       "Device unavailable", "Device unavailable: Q:BULL.ANS (FELT_DRIVE_Q is not set)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Door door(c.colour, c.plain, c.players);
    if (c.make) c.make(door.dir);
    RunWithErrors checked = check(door);
    EXPECT_EQ(checked.run.status, 1);
    EXPECT_TRUE(is_failure_report(checked.run.output, c.text, "FELTRANK")) << checked.run.output;
    EXPECT_EQ(checked.errors, door.in("feltrank: " + c.diagnostic + "\n"));
    // The run itself, in the same directory.
    RunWithErrors run = run_program_with_errors(door.dir.path(), FELTRANK_PATH, {"felt.cfg"});
    EXPECT_EQ(run.run.status, 1);
    EXPECT_TRUE(is_failure_report(run.run.output, c.text, "FELTRANK")) << run.run.output;
    EXPECT_EQ(run.errors, checked.errors);
  }
}

// Permission bits deny root nothing, so the check runs as nobody: a
// read-only bulletin, and a directory where a new one cannot be made, fail
// the check exactly as they fail the run.
TEST(FeltrankCheck, BulletinsTheUserMayNotWriteFailAsInTheRun) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to change to the user nobody";
  if (!file_exists("/usr/bin/setpriv")) GTEST_SKIP() << "setpriv (util-linux) is missing";
  TempDir bin;
  fs::permissions(bin.path(), fs::perms(0755));
  fs::copy_file(FELTRANK_PATH, bin.file("feltrank"));
  fs::permissions(bin.file("feltrank"), fs::perms(0755));
  const std::vector<std::string> as_nobody = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                              "--clear-groups", bin.file("feltrank")};
  struct Case {
    const char* what;
    bool existing;
    std::string diagnostic;
  } cases[] = {
      {"read-only bulletin", true,
       "feltrank: Path/File access error: BULL.ASC (%/BULL.ASC: permission denied)\n"},
      {"no new file in the directory", false,
       "feltrank: Path/File access error: BULL.ASC (%/BULL.ASC: cannot create: permission "
       "denied)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Door door;
    fs::permissions(door.dir.path(), fs::perms(0755));
    if (c.existing) write_file(door.dir.file("BULL.ASC"), "yesterday\r\n");
    for (const auto& entry : fs::directory_iterator(door.dir.path())) {
      fs::permissions(entry.path(), fs::perms(0644));
    }
    RunWithErrors checked = check(door, as_nobody);
    EXPECT_EQ(checked.run.status, 1);
    EXPECT_TRUE(is_failure_report(checked.run.output, "Path/File access error", "FELTRANK"))
        << checked.run.output;
    EXPECT_EQ(checked.errors, door.in(c.diagnostic));
    std::vector<std::string> running = as_nobody;
    running.push_back("felt.cfg");
    RunWithErrors run = run_program_with_errors(door.dir.path(), running.front(),
                                                {running.begin() + 1, running.end()});
    EXPECT_EQ(run.errors, checked.errors);
  }
}

}  // namespace
}  // namespace felt::testing
