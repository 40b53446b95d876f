// Drive letters on a system that has its own (Windows): each letter is the
// system's drive of that letter, with the current directory that the system
// keeps for it, unless its FELT_DRIVE_ variable maps it; host paths then
// start with the drive ("D:/DATA/PLAYERIN.DAT").
#include <gtest/gtest.h>

#include <string>

#include "common/failures/diagnostic.h"
#include "common/failures/failures.h"
#include "common/files/dos_path.h"
#include "common/files/drive_map.h"
#include "common/os/os.h"
#include "tests/memory_system.h"

namespace felt {
namespace {

using testing::MemorySystem;
using testing::raised_failure;

// Host paths as diagnostics show them: with backslashes on Windows.
std::string shown(const std::string& host) { return os::shown_host_path(host); }

class SystemDrives : public ::testing::Test {
 protected:
  SystemDrives() : use_(system_) {
    system_.drives = {{'C', {"C:/", "C:/BBS"}}, {'D', {"D:/", "D:/DATA"}}};
    system_.working = "C:/BBS";
    system_.directories = {"C:/", "C:/BBS", "D:/", "D:/DATA"};
    system_.files = {{"C:/BBS/FELT.CFG", "c"},
                     {"D:/DATA/PLAYERIN.DAT", "p"},
                     {"D:/TOP.DAT", "t"},
                     {"C:/TOP.DAT", "t"}};
  }
  ~SystemDrives() override { clear_failure_detail(); }

  // The host file that `path` finds, "" when none.
  static std::string found(const std::string& path) {
    HostFile file = locate_on_host(normalise_path(path));
    return file.status == HostFile::Status::kFound ? file.path : "";
  }

  MemorySystem system_;
  testing::UseSystem use_;
};

TEST_F(SystemDrives, EachLetterIsTheSystemsDriveWithItsOwnCurrentDirectory) {
  struct Case {
    const char* path;
    const char* full;
    const char* host;
  };
  const Case cases[] = {
      {"felt.cfg", "C:\\BBS\\FELT.CFG", "C:/BBS/FELT.CFG"},
      {"c:felt.cfg", "C:\\BBS\\FELT.CFG", "C:/BBS/FELT.CFG"},
      {"\\top.dat", "C:\\TOP.DAT", "C:/TOP.DAT"},  // the current drive's root
      {"..\\top.dat", "C:\\TOP.DAT", "C:/TOP.DAT"},
      {"d:playerin.dat", "D:\\DATA\\PLAYERIN.DAT", "D:/DATA/PLAYERIN.DAT"},
      {"D:..\\TOP.DAT", "D:\\TOP.DAT", "D:/TOP.DAT"},
      {"D:\\data\\playerin.dat", "D:\\DATA\\PLAYERIN.DAT", "D:/DATA/PLAYERIN.DAT"},
      {"D:/top.dat", "D:\\TOP.DAT", "D:/TOP.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(normalise_path(c.path).full, c.full);
    EXPECT_EQ(found(c.path), c.host);
  }
}

TEST_F(SystemDrives, ALetterWithoutADriveIsUnavailable) {
  EXPECT_EQ(raised_failure([] { normalise_path("E:\\BULL.ANS"); }), kDeviceUnavailable);
  EXPECT_EQ(failure_detail(), "E:\\BULL.ANS (there is no drive E: and FELT_DRIVE_E is not set)");
}

TEST_F(SystemDrives, AMissingFileIsCreatedUnderItsNormalisedName) {
  HostFile file = locate_on_host(normalise_path("d:bull.ans"));
  EXPECT_EQ(file.status, HostFile::Status::kMissing);
  EXPECT_EQ(file.path, "D:/DATA/BULL.ANS");
}

// A current directory whose name holds a character that the names' bytes
// cannot stand for (on Windows, one that code page 437 lacks) has no DOS
// form: a path that starts in it is a bad file name, and its diagnostic
// names the directory; a path from a root, or on another drive, is not
// touched by it.
TEST_F(SystemDrives, ACurrentDirectoryWithALostCharacterIsABadFileName) {
  system_.lost_character = '?';
  system_.drives = {{'C', {"C:/", "C:/BBS/?"}}, {'D', {"D:/", "D:/DATA/?X"}}};
  system_.working = "C:/BBS/?";
  struct Case {
    const char* path;
    std::string detail;  // "" for a path that normalises
  };
  const std::string lacks = " holds a character that code page 437 lacks)";
  const Case cases[] = {
      {"felt.cfg", "FELT.CFG (the working directory " + shown("C:/BBS/?") + lacks},
      {"c:..\\felt.cfg", "C:..\\FELT.CFG (the working directory " + shown("C:/BBS/?") + lacks},
      {"d:playerin.dat",
       "D:PLAYERIN.DAT (the current directory of D: " + shown("D:/DATA/?X") + lacks},
      {"\\BBS\\FELT.CFG", ""},
      {"C:\\BBS\\FELT.CFG", ""},
      {"D:\\DATA\\PLAYERIN.DAT", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    clear_failure_detail();
    EXPECT_EQ(raised_failure([&] { normalise_path(c.path); }), c.detail.empty() ? 0 : kBadFileName);
    EXPECT_EQ(failure_detail(), c.detail);
  }
  EXPECT_EQ(found("\\BBS\\FELT.CFG"), "C:/BBS/FELT.CFG");
}

TEST_F(SystemDrives, AWorkingDirectoryOnNoDriveStopsTheStart) {
  system_.working = "//server/share/bbs";
  std::optional<std::string> problem = drive_map_problem();
  ASSERT_TRUE(problem.has_value());
  EXPECT_EQ(*problem, "the working directory " + shown("//server/share/bbs") +
                          " is on no drive (C: is " + shown("C:/") + ", D: is " + shown("D:/") +
                          ")");
}

// The variables name host directories in the system's own form, so this
// runs where that form has drive letters.
TEST_F(SystemDrives, AVariableStillMapsALetter) {
  if (os::host_directory("D:\\DATA").empty()) GTEST_SKIP() << "no drive letters in host paths";
  system_.environment["FELT_DRIVE_E"] = "d:\\DATA\\";  // the files here match case
  system_.environment["FELT_DRIVE_C"] = "D:/";
  EXPECT_EQ(found("E:playerin.dat"), "D:/DATA/PLAYERIN.DAT");
  EXPECT_EQ(found("E:\\PLAYERIN.DAT"), "D:/DATA/PLAYERIN.DAT");
  EXPECT_EQ(found("C:\\TOP.DAT"), "D:/TOP.DAT");  // C: is D:'s root now
  system_.environment["FELT_DRIVE_F"] = "data";
  EXPECT_EQ(raised_failure([] { normalise_path("F:X"); }), kDeviceUnavailable);
  EXPECT_EQ(failure_detail(), "F:X (FELT_DRIVE_F is data, not an absolute path)");
}

}  // namespace
}  // namespace felt
