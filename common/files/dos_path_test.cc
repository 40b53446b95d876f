#include "common/files/dos_path.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/failures/diagnostic.h"
#include "common/failures/failures.h"
#include "tests/test_util.h"

namespace felt {
namespace {

using testing::ScopedSystem;
using testing::ScopedWorkingDirectory;
using testing::TempDir;

// The real system, but with a working directory of our choosing, so that
// the full forms can be written out as the sysop would see them.
class WorkingDirectorySystem : public os::System {
 public:
  explicit WorkingDirectorySystem(std::string directory) : directory_(std::move(directory)) {}
  int working_directory(std::string& path) override {
    path = directory_;
    return 0;
  }

 private:
  std::string directory_;
};

// The failure number that `path` raises, or 0.
int failure_of(std::string_view path) {
  try {
    normalise_path(path);
  } catch (const Failure& failure) {
    return failure.number;
  }
  return 0;
}

struct FullFormCase {
  std::string_view path;
  std::string_view full;
};

TEST(NormalisePath, FullFormWithWorkingDirectoryBbsDoor) {
  WorkingDirectorySystem system("/bbs/door");
  ScopedSystem scoped(system);
  const FullFormCase cases[] = {
      {"bull.ans", "C:\\BBS\\DOOR\\BULL.ANS"},
      {"abcdefghij", "C:\\BBS\\DOOR\\ABCDEFGH.IJ"},
      {"file.text", "C:\\BBS\\DOOR\\FILE.TEX"},
      {"c:\\x\\..\\y.dat", "C:\\Y.DAT"},
      {"C:bull.asc", "C:\\BBS\\DOOR\\BULL.ASC"},
      {"c:/x/y.dat", "C:\\X\\Y.DAT"},
      {"/x\\y.dat", "C:\\X\\Y.DAT"},
      {"..\\hiscore.dat", "C:\\BBS\\HISCORE.DAT"},
      {"..\\..\\felt.cfg", "C:\\FELT.CFG"},
      {".\\a\\.\\b", "C:\\BBS\\DOOR\\A\\B"},
      {"a\\..\\b", "C:\\BBS\\DOOR\\B"},
      {"abcdefgh.txt", "C:\\BBS\\DOOR\\ABCDEFGH.TXT"},
      {"abcdefghijklmnop", "C:\\BBS\\DOOR\\ABCDEFGH.IJK"},
      {"a.b", "C:\\BBS\\DOOR\\A.B"},
      {"abc.", "C:\\BBS\\DOOR\\ABC."},
      {"PlayerIn.Dat", "C:\\BBS\\DOOR\\PLAYERIN.DAT"},
      {"caf\x82.txt", "C:\\BBS\\DOOR\\CAF\x82.TXT"},  // only a to z change
      {"a-b_c!~.$$$", "C:\\BBS\\DOOR\\A-B_C!~.$$$"},
      {"x\\", "C:\\BBS\\DOOR\\X\\"},
      {"\\", "C:\\"},
      {"c:", "C:\\BBS\\DOOR\\"},
      {"..\\..", "C:\\"},
  };
  for (const FullFormCase& c : cases) {
    std::string actual;
    try {
      actual = normalise_path(c.path).full;
    } catch (const Failure& failure) {
      actual = "failure " + std::to_string(failure.number);
    }
    EXPECT_EQ(actual, c.full) << "path: " << c.path;
  }
}

TEST(NormalisePath, BadFileName) {
  WorkingDirectorySystem system("/bbs/door");
  ScopedSystem scoped(system);
  std::vector<std::string> paths = {
      "abcdefghij.txt",
      "x.y.z",
      "a+b",
      "..\\..\\..\\x",  // the classic four
      ".x",
      "...",
      "a\\.profile\\b",
      "a\\...\\b",
      "x..y",
      "c:\\..",
      "a\\b.c.d\\e",
      "name.txt+",  // a dropped character is still looked at
      std::string("a\x01") + "b",
      std::string("a\x1f"),
      std::string("a\0b", 3),
  };
  for (char c : std::string("\"+,:;<=>[]|")) paths.push_back(std::string("ab") + c + "cd");
  for (const std::string& path : paths) {
    EXPECT_EQ(failure_of(path), kBadFileName) << "path: " << path;
  }
}

TEST(NormalisePath, DriveLetters) {
  WorkingDirectorySystem system("/bbs/door");
  ScopedSystem scoped(system);
  struct Case {
    std::string_view path;
    int failure;
  } cases[] = {
      {"c:x", 0},
      {"C:\\x", 0},
      {"d:x", kDeviceUnavailable},
      {"A:\\x", kDeviceUnavailable},
      {"z:", kDeviceUnavailable},
      {"1:x", kDeviceUnavailable},
      {"d:a+b", kDeviceUnavailable},  // the drive is looked at first
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failure_of(c.path), c.failure) << "path: " << c.path;
  }
}

TEST(NormalisePath, NoWorkingDirectoryMeansNoDrive) {
  testing::FaultySystem system;
  system.fail_every("working_directory", ENOENT);
  ScopedSystem scoped(system);
  EXPECT_EQ(failure_of("bull.ans"), kDeviceUnavailable);
  EXPECT_EQ(failure_of("\\bull.ans"), 0);  // an absolute path does not need it
}

TEST(NormalisePath, WildcardsAreMarkedNotRefused) {
  WorkingDirectorySystem system("/bbs/door");
  ScopedSystem scoped(system);
  struct Case {
    std::string_view path;
    bool wildcard;
  } cases[] = {{"*.dat", true}, {"bull.an?", true}, {"name.txt*", true}, {"bull.ans", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(normalise_path(c.path).has_wildcard, c.wildcard) << "path: " << c.path;
  }
  EXPECT_EQ(normalise_path("*.dat").full, "C:\\BBS\\DOOR\\*.DAT");
}

TEST(NormalisePath, LengthLimitCountsTheWholeFullForm) {
  WorkingDirectorySystem system("/bbs/door");
  ScopedSystem scoped(system);
  // C:\BBS\DOOR\ is 12 characters, each AAAAAAAA\ 9 more.
  std::string deep;
  for (int i = 0; i < 12; ++i) deep += "aaaaaaaa\\";
  EXPECT_EQ(normalise_path(deep + "abcdefg.i").full.size(), 129u);
  EXPECT_EQ(failure_of(deep + "abcdefg.ij"), kBadFileName);
  // The inserted dot counts: abcdefghi becomes ABCDEFGH.I, 10 characters.
  EXPECT_EQ(failure_of(deep + "abcdefghi"), kBadFileName);
}

// A path that is ever over the limit breaks it, even when a later ".."
// would shorten it; a separator at the end counts.
TEST(NormalisePath, LengthLimitHoldsAtEveryStep) {
  WorkingDirectorySystem system("/bbs/door");
  ScopedSystem scoped(system);
  std::string deep;  // C:\BBS\DOOR\ and 12 x AAAAAAAA\: 120 characters
  for (int i = 0; i < 12; ++i) deep += "aaaaaaaa\\";
  EXPECT_EQ(failure_of(deep + "abcdefgh.ijk\\..\\x"), kBadFileName);
  EXPECT_EQ(normalise_path(deep + "abcdef\\..\\x").full.size(), 121u);
  // C:\BBS\DOOR\...\ABCDEFG.I is 129; the separator behind it makes 130.
  EXPECT_EQ(failure_of(deep + "abcdefg.i\\"), kBadFileName);
}

// When the working directory leaves a correct name too little room, the
// diagnostic gives both lengths and the limit and names the drive variable;
// when the name is too long on its own, it says nothing more.
TEST(NormalisePath, DiagnosticBlamesTheWorkingDirectoryOnlyWhenItIsToBlame) {
  std::string deep = "/bbs";  // C:\BBS, then 15 x \LEVELnn: 6 + 120 = 126
  for (int i = 10; i < 25; ++i) deep += "/level" + std::to_string(i);
  WorkingDirectorySystem system(deep);
  ScopedSystem scoped(system);
  const std::string blamed =
      " (the full path would be 139 characters, over the limit of 129, as the working "
      "directory's DOS form takes 126; set FELT_DRIVE_C to the working directory or a "
      "directory above it to shorten that)";
  std::string long_name;  // 135 characters, too long from the root too
  for (int i = 0; i < 15; ++i) long_name += "aaaaaaaa\\";
  struct Case {
    std::string path;
    std::string detail;
  } cases[] = {
      {"playerin.dat", "PLAYERIN.DAT" + blamed},
      // The longest form counts, whatever ".." takes away later.
      {"a\\..\\b\\..\\playerin.dat", "A\\..\\B\\..\\PLAYERIN.DAT" + blamed},
      {long_name, "unchanged"},
      {"\\" + long_name, "unchanged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    set_failure_detail("unchanged");
    EXPECT_EQ(failure_of(c.path), kBadFileName);
    EXPECT_EQ(failure_detail(), c.detail);
  }
  clear_failure_detail();
}

TEST(NormalisePath, WorkingDirectoryNamesAreCutNotChecked) {
  WorkingDirectorySystem system("/home/Some.Long.Dir/verylongdirname+x");
  ScopedSystem scoped(system);
  NormalisedPath path = normalise_path("x.dat");
  EXPECT_EQ(path.full, "C:\\HOME\\SOME.LON\\VERYLONG.DIR\\X.DAT");
  EXPECT_EQ(path.host_base, "/home/Some.Long.Dir/verylongdirname+x");
  EXPECT_EQ(path.components, std::vector<std::string>{"X.DAT"});

  // A `..` into the working directory's part drops that host directory.
  path = normalise_path("..\\sub\\x.dat");
  EXPECT_EQ(path.full, "C:\\HOME\\SOME.LON\\SUB\\X.DAT");
  EXPECT_EQ(path.host_base, "/home/Some.Long.Dir");
  EXPECT_EQ(path.components, (std::vector<std::string>{"SUB", "X.DAT"}));

  path = normalise_path("\\Tmp\\x");
  EXPECT_EQ(path.host_base, "/");
  EXPECT_EQ(path.components, (std::vector<std::string>{"TMP", "X"}));
}

TEST(NormalisePath, DeepWorkingDirectoryRefusesRelativePaths) {
  std::string deep;
  for (int i = 0; i < 14; ++i) deep += "/abcdefghijkl";  // 13 characters each in DOS form
  WorkingDirectorySystem system(deep);
  ScopedSystem scoped(system);
  EXPECT_EQ(failure_of("x"), kBadFileName);
  EXPECT_EQ(failure_of("\\x"), 0);
}

TEST(NormaliseEntryName, SameRulesAsGivenComponents) {
  struct Case {
    std::string_view name;
    std::optional<std::string> normalised;
  } cases[] = {
      {"playerin.dat", "PLAYERIN.DAT"},
      {"PlayerIn.Dat", "PLAYERIN.DAT"},
      {"abcdefghij", "ABCDEFGH.IJ"},
      {"file.text", "FILE.TEX"},
      {".profile", std::nullopt},
      {"a+b", std::nullopt},
      {"x.y.z", std::nullopt},
      {"abcdefghij.txt", std::nullopt},
      {"a*b", std::nullopt},
      {"a\\b", std::nullopt},
      {"abc.", "ABC."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(normalise_entry_name(c.name), c.normalised) << "name: " << c.name;
  }
}

// Host lookup in a real tree, with the working directory standing in for
// \BBS\DOOR.
class LocateOnHost : public ::testing::Test {
 protected:
  LocateOnHost() : door_(root_.path() + "/bbs/door") {
    std::filesystem::create_directories(door_);
    cwd_.emplace(door_);
  }
  HostFile locate(std::string_view path) { return locate_on_host(normalise_path(path)); }
  std::string in_door(const std::string& name) const { return door_ + "/" + name; }

  TempDir root_;
  std::string door_;
  std::optional<ScopedWorkingDirectory> cwd_;
};

TEST_F(LocateOnHost, FindsTheFileWhateverItsCapitals) {
  for (std::string name : {"playerin.dat", "PLAYERIN.DAT", "PlayerIn.Dat"}) {
    testing::write_file(in_door(name), "x");
    for (std::string_view asked : {"playerin.dat", "PLAYERIN.DAT", "c:PlayerIN.dat"}) {
      HostFile file = locate(asked);
      EXPECT_EQ(file.status, HostFile::Status::kFound) << name << " asked as " << asked;
      EXPECT_EQ(file.path, in_door(name)) << name << " asked as " << asked;
    }
    std::filesystem::remove(in_door(name));
  }
}

TEST_F(LocateOnHost, ExactCapitalsWinElseFirstInByteOrder) {
  testing::write_file(in_door("playerin.dat"), "a");
  testing::write_file(in_door("PlayerIn.Dat"), "b");
  EXPECT_EQ(locate("playerin.dat").path, in_door("PlayerIn.Dat"));  // 'P' sorts before 'p'
  testing::write_file(in_door("PLAYERIN.DAT"), "c");
  EXPECT_EQ(locate("playerin.dat").path, in_door("PLAYERIN.DAT"));
}

// A name that would have to be cut or changed to fit eight-and-three is no
// file the game could have made: a backup beside the live file is never
// taken for it, whatever the live file's letter case.
TEST_F(LocateOnHost, OnlyEightAndThreeNamesMatch) {
  for (std::string name : {"file.text", "PLAYERIN.DAT~", "PLAYERIN.DAT-old", "playerin.dat.bak",
                           "felt.config", "abcdefghij", "ABCDEFGH.IJ~"}) {
    testing::write_file(in_door(name), "backup");
  }
  for (std::string_view asked :
       {"FILE.TEX", "file.textile", "playerin.dat", "felt.con", "ABCDEFGH.IJ", "abcdefghij"}) {
    HostFile file = locate(asked);
    EXPECT_EQ(file.status, HostFile::Status::kMissing) << asked << " found " << file.path;
  }
  testing::write_file(in_door("playerin.dat"), "live");
  EXPECT_EQ(locate("PLAYERIN.DAT").path, in_door("playerin.dat"));
  testing::write_file(in_door("Felt.Cfg"), "live");
  EXPECT_EQ(locate("felt.cfg").path, in_door("Felt.Cfg"));
}

TEST_F(LocateOnHost, RefusedNamesNeverMatch) {
  testing::write_file(in_door("x.y.z"), "a");           // would cut to X.Y
  testing::write_file(in_door("abcdefghij.txt"), "a");  // would cut to ABCDEFGH.IJ
  EXPECT_EQ(locate("x.y").status, HostFile::Status::kMissing);
  EXPECT_EQ(locate("abcdefghij").status, HostFile::Status::kMissing);
}

TEST_F(LocateOnHost, MissingLastComponentIsCreatedInCapitals) {
  HostFile file = locate("newfile.dat");
  EXPECT_EQ(file.status, HostFile::Status::kMissing);
  EXPECT_EQ(file.path, in_door("NEWFILE.DAT"));
  EXPECT_EQ(locate("abcdefghij").path, in_door("ABCDEFGH.IJ"));
  EXPECT_EQ(locate("abc.").path, in_door("ABC"));  // ABC. and ABC are one name
}

TEST_F(LocateOnHost, TrailingDotNamesTheSameFile) {
  testing::write_file(in_door("abc"), "a");
  EXPECT_EQ(locate("abc.").path, in_door("abc"));
  EXPECT_EQ(locate("ABC").path, in_door("abc"));
}

TEST_F(LocateOnHost, DirectoriesOnTheWay) {
  std::filesystem::create_directories(in_door("Data/Old"));
  testing::write_file(in_door("Data/Old/x.dat"), "a");
  testing::write_file(in_door("plain"), "a");
  testing::write_file(root_.path() + "/bbs/HiScore.dat", "a");
  struct Case {
    std::string_view path;
    HostFile::Status status;
    std::string host;
  } cases[] = {
      {"data\\old\\x.dat", HostFile::Status::kFound, in_door("Data/Old/x.dat")},
      {"DATA/OLD/new.dat", HostFile::Status::kMissing, in_door("Data/Old/NEW.DAT")},
      {"..\\hiscore.dat", HostFile::Status::kFound, root_.path() + "/bbs/HiScore.dat"},
      {"..\\door\\plain", HostFile::Status::kFound, in_door("plain")},
      {"nodir\\x.dat", HostFile::Status::kMissingDirectory, ""},
      {"plain\\x.dat", HostFile::Status::kMissingDirectory, ""},
      {"data\\\\x.dat", HostFile::Status::kMissingDirectory, ""},
      {"data\\", HostFile::Status::kFound, in_door("Data")},
      {"c:", HostFile::Status::kFound, door_},
  };
  for (const Case& c : cases) {
    HostFile file = locate(c.path);
    EXPECT_EQ(file.status, c.status) << "path: " << c.path;
    if (c.status != HostFile::Status::kMissingDirectory) {
      EXPECT_EQ(file.path, c.host) << "path: " << c.path;
    }
  }
}

TEST_F(LocateOnHost, UnreadableDirectoryGivesItsErrno) {
  testing::FaultySystem system;
  ScopedSystem scoped(system);
  system.fail_every("list_directory", EIO);
  HostFile file = locate("x.dat");
  EXPECT_EQ(file.status, HostFile::Status::kError);
  EXPECT_EQ(file.error, EIO);
  system.fail_every("list_directory", ENOENT);
  EXPECT_EQ(locate("x.dat").status, HostFile::Status::kMissingDirectory);
}

// A directory that can be searched but not listed: the name in capitals,
// then the name as given (when it differs only in case), is looked for
// directly. The fake refuses the listing; permission bits deny root nothing.
class UnlistableSystem : public os::System {
 public:
  bool searchable = true;
  int list_directory(const std::string&, std::vector<std::string>&) override { return -EACCES; }
  int kind_of_path(const std::string& path, os::FileKind& kind) override {
    return searchable ? System::kind_of_path(path, kind) : -EACCES;
  }
};

TEST_F(LocateOnHost, UnlistableDirectoryIsSearchedForTheName) {
  UnlistableSystem system;
  ScopedSystem scoped(system);
  testing::write_file(in_door("HISCORE.DAT"), "a");
  testing::write_file(in_door("playerin.dat"), "b");
  testing::write_file(in_door("PlayerIn.Dat"), "c");
  testing::write_file(in_door("abcdefghij"), "d");
  std::filesystem::create_directories(in_door("data"));
  struct Case {
    std::string_view path;
    HostFile::Status status;
    std::string host;
  } cases[] = {
      {"hiscore.dat", HostFile::Status::kFound, in_door("HISCORE.DAT")},
      {"playerin.dat", HostFile::Status::kFound, in_door("playerin.dat")},
      {"PlayerIn.Dat", HostFile::Status::kFound, in_door("PlayerIn.Dat")},
      {"PLAYERIN.DAT", HostFile::Status::kMissing, in_door("PLAYERIN.DAT")},
      {"abcdefghij", HostFile::Status::kMissing, in_door("ABCDEFGH.IJ")},
      {"data\\\\x.dat", HostFile::Status::kMissingDirectory, ""},
      {"data\\x.dat", HostFile::Status::kMissing, in_door("data/X.DAT")},
      {"nodir\\x.dat", HostFile::Status::kMissingDirectory, ""},
  };
  for (const Case& c : cases) {
    HostFile file = locate(c.path);
    EXPECT_EQ(file.status, c.status) << "path: " << c.path;
    if (c.status != HostFile::Status::kMissingDirectory) {
      EXPECT_EQ(file.path, c.host) << "path: " << c.path;
    }
  }
  system.searchable = false;
  HostFile file = locate("hiscore.dat");
  EXPECT_EQ(file.status, HostFile::Status::kError);
  EXPECT_EQ(file.error, EACCES);
}

}  // namespace
}  // namespace felt
