/*
 * Tests make_drive_map directly on tables of variables and working directories, checking which
 * letter is current, the rest below its root, which letters get roots and what
 * missing_drive_reason says. DriveSystem, installed with testing::ScopedSystem, then feeds chosen
 * variables and a working directory to normalise_path, and each case checks the full DOS form and
 * host base, or else the failure's text. The drive_map_problem tests check the start-up reason. No
 * DriveMapCache is held here, so each call reads the DriveSystem anew.
 */
#include "common/files/drive_map.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "common/failures/diagnostic.h"
#include "common/failures/failures.h"
#include "common/files/dos_path.h"
#include "tests/test_util.h"

namespace felt {
namespace {

using Variables = std::map<char, std::string>;

// Letters absent from the set stay nullopt, which counts as unset; each letter must be 'A' to 'Z',
// since its index is not checked.
std::array<std::optional<std::string>, kDriveCount> variables_of(const Variables& set) {
  std::array<std::optional<std::string>, kDriveCount> variables;
  for (const auto& [letter, value] : set) variables[letter - 'A'] = value;
  return variables;
}

TEST(DriveMap, CurrentDriveHoldsTheWorkingDirectory) {
  struct Case {
    const char* what;
    Variables set;
    const char* working_directory;
    char current;
    const char* rest;
  } cases[] = {
      {"no variable: C: is the root", {}, "/srv/bbs", 'C', "srv/bbs"},
      {"C: mapped", {{'C', "/srv/dos"}}, "/srv/dos/bbs/door", 'C', "bbs/door"},
      {"at the root itself", {{'C', "/srv/dos"}}, "/srv/dos", 'C', ""},
      {"a trailing slash is no part of the root", {{'C', "/srv/dos/"}}, "/srv/dos/x", 'C', "x"},
      {"only D: mapped; C: stays the root", {{'D', "/mnt/d"}}, "/home/sam", 'C', "home/sam"},
      {"nested roots: the longest wins",
       {{'C', "/srv"}, {'D', "/srv/dos"}},
       "/srv/dos/x",
       'D',
       "x"},
      {"nested roots, outside the inner",
       {{'C', "/srv"}, {'D', "/srv/dos"}},
       "/srv/dosx",
       'C',
       "dosx"},
      {"equal roots: the first letter", {{'E', "/srv/a"}, {'C', "/srv/a"}}, "/srv/a/b", 'C', "b"},
      {"outside every root", {{'C', "/srv/dos"}}, "/home/sam", 0, ""},
      {"a relative value is no drive", {{'C', "srv"}, {'D', "/home"}}, "/home/sam", 'D', "sam"},
      {"an empty value is unset", {{'C', ""}}, "/home/sam", 'C', "home/sam"},
  };
  // The rest is compared only when a drive is current, so the "" given for the case outside every
  // root is never checked.
  for (const Case& c : cases) {
    DriveMap map = make_drive_map(variables_of(c.set), c.working_directory);
    EXPECT_EQ(map.current, c.current) << c.what;
    if (c.current != 0) {
      EXPECT_EQ(map.current_rest, c.rest) << c.what;
    }
  }
}

TEST(DriveMap, LettersWithoutADirectory) {
  // "mnt/e" is relative, so E: gets no root, but its variable is still kept, which is why
  // missing_drive_reason reports its value rather than "not set".
  DriveMap map = make_drive_map(variables_of({{'D', "/mnt/d"}, {'E', "mnt/e"}}), "/");
  EXPECT_EQ(map.roots['C' - 'A'], "/");
  EXPECT_EQ(map.roots['D' - 'A'], "/mnt/d");
  EXPECT_EQ(map.roots['E' - 'A'], "");
  EXPECT_EQ(map.roots['A' - 'A'], "");
  EXPECT_EQ(missing_drive_reason(map, 'A'), "FELT_DRIVE_A is not set");
  EXPECT_EQ(missing_drive_reason(map, 'E'), "FELT_DRIVE_E is mnt/e, not an absolute path");
  // '1' lies outside A to Z, so the reason comes before the variables array is indexed.
  EXPECT_EQ(missing_drive_reason(map, '1'), "there is no drive 1:");
}

// The real system with the drive variables and the working directory of
// the test's choosing.
class DriveSystem : public os::System {
 public:
  DriveSystem(Variables variables, std::string working_directory)
      : variables_(std::move(variables)), working_directory_(std::move(working_directory)) {}
  int working_directory(std::string& path) override {
    path = working_directory_;
    return 0;
  }
  bool environment_variable(const std::string& name, std::string& value) override {
    // Only names of exactly 12 characters, "FELT_DRIVE_" and one letter, are answered; name[11] is
    // that letter, looked up in the map.
    if (name.size() != 12 || name.compare(0, 11, "FELT_DRIVE_") != 0) return false;
    auto found = variables_.find(name[11]);
    if (found == variables_.end()) return false;
    value = found->second;
    return true;
  }

 private:
  Variables variables_;
  std::string working_directory_;
};

struct PathCase {
  const char* path;
  const char* full;  // or the failure's text
  // Failure cases leave host_base at "", since on a Failure only the text in full is compared.
  const char* host_base = "";
};

void expect_paths(const Variables& variables, const char* working_directory,
                  std::initializer_list<PathCase> cases) {
  DriveSystem system(variables, working_directory);
  testing::ScopedSystem scoped(system);
  for (const PathCase& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " in " + working_directory);
    try {
      NormalisedPath path = normalise_path(c.path);
      EXPECT_EQ(path.full, c.full);
      EXPECT_EQ(path.host_base, c.host_base);
    } catch (const Failure& failure) {
      EXPECT_EQ(failure_text(failure.number), c.full);
    }
  }
}

TEST(DrivePaths, WithoutAMapCIsTheRootAndTheOnlyDrive) {
  // With no variable, C: is "/" and current with rest "srv/bbs", so "c:..\\x" climbs to /srv; D:
  // has no root, hence Device unavailable.
  expect_paths({}, "/srv/bbs",
               {
                   {"bull.ans", "C:\\SRV\\BBS\\BULL.ANS", "/srv/bbs"},
                   {"\\bbs\\bull.ans", "C:\\BBS\\BULL.ANS", "/"},
                   {"c:..\\x", "C:\\SRV\\X", "/srv"},
                   {"d:x", "Device unavailable"},
                   {"D:\\x", "Device unavailable"},
               });
}

TEST(DrivePaths, RelativeAbsoluteAndOtherDrives) {
  Variables map = {{'C', "/srv/dos"}, {'D', "/srv/d"}};
  // Three levels up from bbs/door would leave C:'s root /srv/dos, so the path fails as Bad file
  // name instead of reaching the host's /srv.
  expect_paths(map, "/srv/dos/bbs/door",
               {
                   {"bull.ans", "C:\\BBS\\DOOR\\BULL.ANS", "/srv/dos/bbs/door"},
                   {"C:\\BBS\\BULLETIN\\BULL.ANS", "C:\\BBS\\BULLETIN\\BULL.ANS", "/srv/dos"},
                   {"\\x", "C:\\X", "/srv/dos"},
                   {"..\\..\\x", "C:\\X", "/srv/dos"},
                   {"..\\..\\..\\x", "Bad file name"},
                   {"d:x", "D:\\X", "/srv/d"},
                   {"D:\\games\\x", "D:\\GAMES\\X", "/srv/d"},
                   {"e:x", "Device unavailable"},
               });
}

TEST(DrivePaths, NestedRoots) {
  Variables map = {{'C', "/srv/dos"}, {'D', "/srv/dos/games"}};
  // Both roots hold the working directory and D: is longer, so D: is current with rest "felt"; C:
  // is not current, so "c:x" starts at C:'s root.
  expect_paths(map, "/srv/dos/games/felt",
               {
                   {"x", "D:\\FELT\\X", "/srv/dos/games/felt"},
                   {"\\x", "D:\\X", "/srv/dos/games"},
                   {"c:x", "C:\\X", "/srv/dos"},
                   {"c:games\\felt\\x", "C:\\GAMES\\FELT\\X", "/srv/dos"},
                   {"..\\x", "D:\\X", "/srv/dos/games"},
                   {"..\\..\\x", "Bad file name"},
               });
}

TEST(DrivePaths, WorkingDirectoryOutsideEveryRoot) {
  Variables map = {{'C', "/srv/dos"}};
  // With no current drive, relative and root-relative paths fail as Path not found, while a path
  // that names c: resolves against C:'s root.
  expect_paths(map, "/home/sam",
               {
                   {"x", "Path not found"},
                   {"\\x", "Path not found"},
                   {"c:\\x", "C:\\X", "/srv/dos"},
                   {"c:x", "C:\\X", "/srv/dos"},
               });
  DriveSystem system(map, "/home/sam");
  testing::ScopedSystem scoped(system);
  EXPECT_EQ(drive_map_problem(), "the working directory /home/sam is on no drive (C: is /srv/dos)");
  // Cleared so that the detail checked next comes only from normalise_path.
  clear_failure_detail();
  EXPECT_EQ(testing::failure_of([] { normalise_path("bull.ans"); }), kPathNotFound);
  // The detail joins the uppercased name with the same reason that drive_map_problem gives.
  EXPECT_EQ(failure_detail(),
            "BULL.ANS (the working directory /home/sam is on no drive (C: is /srv/dos))");
}

TEST(DrivePaths, NoProblemWithoutAMapOrWithTheWorkingDirectoryOnADrive) {
  // Each map has a root holding /srv/bbs: C: is "/" with no variable, C: is /srv when set, and C:
  // stays "/" when only D: is mapped.
  for (const Variables& map : {Variables{}, Variables{{'C', "/srv"}}, Variables{{'D', "/x"}}}) {
    DriveSystem system(map, "/srv/bbs");
    testing::ScopedSystem scoped(system);
    EXPECT_EQ(drive_map_problem(), std::nullopt);
  }
}

}  // namespace
}  // namespace felt
