// What feltrank does with each kind of bulletin it may be given, run as
// root and as the unprivileged user nobody (through setpriv): a regular
// file is replaced whole, keeping its entry's name, owner, group, mode, ACL
// and extended attributes; a file that cannot be replaced faithfully is
// written in place (or refused, as the open always refused it); a system
// that refuses the rename gets the new bytes copied in. Nothing new is ever
// left beside the bulletin.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "tests/expected_bulletins.h"
#include "tests/test_util.h"

namespace felt::testing {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
constexpr uid_t kSomeoneElse = 4321;  // owns files that are neither root's nor nobody's
constexpr gid_t kShared = 4322;       // a group nobody is given for the sticky directory

const std::string kOld = "yesterday's bulletin\r\n";
const std::string kPlayers =
    " 1 \r\n12-12-2026\r\n 2 \r\n\"\",\"Ann\",\"12-12-2026\",900\r\n"
    "\"\",\"Bob\",\"12-12-2026\",400\r\n";

// What a run did to the bulletin.
enum class Result {
  kReplaced,  // a new file under the old name: another inode, the new bytes
  kInPlace,   // the same inode with the new bytes (written in place or copied back)
  kRefused,   // "Path/File access error", the old bytes kept
  kDevice,    // nothing to see in the directory: a device took the bytes
};

const char* result_name(Result result) {
  switch (result) {
    case Result::kReplaced:
      return "replaced";
    case Result::kInPlace:
      return "written in place";
    case Result::kRefused:
      return "refused";
    case Result::kDevice:
      return "written to a device";
  }
  return "?";
}

struct Runner {
  const char* name;
  uid_t uid;  // owns what the runner's own files are
  gid_t gid;
  bool root;
};

// A directory for one case, readable and searchable by everybody.
struct Case {
  const Runner& runner;
  TempDir dir;
  std::string bulletin_path = "BULL.ASC";  // the plain bulletin as the configuration names it
  std::string target;                      // the host file whose bytes are checked
  std::vector<std::string> extra_groups;   // for setpriv --groups
  std::function<void()> cleanup = [] {};

  explicit Case(const Runner& r) : runner(r) { fs::permissions(dir.path(), fs::perms(0755)); }
  ~Case() { cleanup(); }
  std::string file(const std::string& name) const { return dir.file(name); }
  void own(const std::string& path, uid_t uid, gid_t gid) const {
    EXPECT_EQ(::lchown(path.c_str(), uid, gid), 0) << path;
  }
};

void write_inputs(const Case& c) {
  // The colour bulletin is switched off: the plain one is the case.
  write_file(c.file("FELT.CFG"), "a\r\nb\r\nc\r\nd\r\nnul\r\n" + c.bulletin_path + "\r\n2\r\n");
  write_file(c.file("PLAYERIN.DAT"), kPlayers);
  for (const char* name : {"FELT.CFG", "PLAYERIN.DAT"}) {
    fs::permissions(c.file(name), fs::perms(0644));
  }
}

RunResult run_as(const Case& c) {
  if (c.runner.root) return run_program_in(c.dir.path(), FELTRANK_PATH, {"felt.cfg"});
  std::vector<std::string> args = {"--reuid=" + std::to_string(kNobody),
                                   "--regid=" + std::to_string(kNogroup)};
  if (c.extra_groups.empty()) {
    args.push_back("--clear-groups");
  } else {
    std::string groups = "--groups=";
    for (const std::string& group : c.extra_groups) groups += group + ",";
    groups.pop_back();
    args.push_back(groups);
  }
  args.push_back(FELTRANK_PATH);
  args.push_back("felt.cfg");
  return run_program_in(c.dir.path(), "/usr/bin/setpriv", args);
}

struct stat status_of(const std::string& path) {
  struct stat status {};
  ::lstat(path.c_str(), &status);
  return status;
}

std::string attribute(const std::string& path, const char* name) {
  char value[256];
  ssize_t size = ::lgetxattr(path.c_str(), name, value, sizeof value);
  return size < 0 ? "" : std::string(value, static_cast<std::size_t>(size));
}

// A POSIX ACL as the kernel stores it: its owner rw, kSomeoneElse r, the
// group r, the mask r, others nothing.
std::string access_acl() {
  std::string acl;
  auto add32 = [&](std::uint32_t v) { acl.append(reinterpret_cast<const char*>(&v), 4); };
  auto add16 = [&](std::uint16_t v) { acl.append(reinterpret_cast<const char*>(&v), 2); };
  auto entry = [&](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
    add16(tag);
    add16(perm);
    add32(id);
  };
  add32(2);  // the version
  entry(0x01, 6, 0xFFFFFFFF);
  entry(0x02, 4, kSomeoneElse);
  entry(0x04, 4, 0xFFFFFFFF);
  entry(0x10, 4, 0xFFFFFFFF);
  entry(0x20, 0, 0xFFFFFFFF);
  return acl;
}

struct Row {
  const char* what;
  // Makes the case's bulletin; gives false when the case cannot be made
  // here (the test then says why and passes over it).
  std::function<bool(Case&, std::string& why)> make;
  Result as_root;
  Result as_user;
  // Further checks on the case after a run that did not refuse.
  std::function<void(const Case&)> check = [](const Case&) {};
};

std::string plain_of_two_players() { return plain_expected({{"Ann", " 900"}, {"Bob", " 400"}}); }

const std::vector<Row>& rows() {
  static const std::vector<Row> kTable = {
      {"an entry in small letters keeps its name",
       [](Case& c, std::string&) {
         c.target = c.file("bull.asc");
         write_file(c.target, kOld);
         c.own(c.target, c.runner.uid, c.runner.gid);
         c.own(c.dir.path(), c.runner.uid, c.runner.gid);
         return true;
       },
       Result::kReplaced, Result::kReplaced,
       [](const Case& c) {
         EXPECT_FALSE(fs::exists(c.file("BULL.ASC")) &&
                      !fs::equivalent(c.file("BULL.ASC"), c.target))
             << "a second bulletin in capitals";
         std::vector<std::string> names = directory_names(c.dir.path());
         EXPECT_NE(std::find(names.begin(), names.end(), "bull.asc"), names.end());
       }},
      {"a symbolic link stays, its target replaced",
       [](Case& c, std::string&) {
         fs::create_directory(c.file("www"));
         c.own(c.file("www"), c.runner.uid, c.runner.gid);
         c.target = c.file("www/plain.txt");
         write_file(c.target, kOld);
         c.own(c.target, c.runner.uid, c.runner.gid);
         fs::create_symlink("www/plain.txt", c.file("BULL.ASC"));
         return true;
       },
       Result::kReplaced, Result::kReplaced,
       [](const Case& c) {
         EXPECT_TRUE(fs::is_symlink(c.file("BULL.ASC")));
         EXPECT_EQ(directory_names(c.file("www")), std::vector<std::string>{"plain.txt"});
       }},
      {"a dangling link gets its target made",
       [](Case& c, std::string&) {
         fs::create_directory(c.file("www"));
         c.own(c.file("www"), c.runner.uid, c.runner.gid);
         c.target = c.file("www/plain.txt");
         fs::create_symlink("www/plain.txt", c.file("BULL.ASC"));
         return true;
       },
       Result::kReplaced, Result::kReplaced,
       [](const Case& c) {
         EXPECT_TRUE(fs::is_symlink(c.file("BULL.ASC")));
         EXPECT_EQ(directory_names(c.file("www")), std::vector<std::string>{"plain.txt"});
       }},
      {"a file with a second name is written in place",
       [](Case& c, std::string&) {
         c.target = c.file("BULL.ASC");
         write_file(c.target, kOld);
         c.own(c.target, c.runner.uid, c.runner.gid);
         c.own(c.dir.path(), c.runner.uid, c.runner.gid);
         fs::create_hard_link(c.target, c.file("OTHER.TXT"));
         return true;
       },
       Result::kInPlace, Result::kInPlace,
       [](const Case& c) { EXPECT_EQ(read_file(c.file("OTHER.TXT")), plain_of_two_players()); }},
      {"another user's file that anyone may write",
       [](Case& c, std::string&) {
         c.target = c.file("BULL.ASC");
         write_file(c.target, kOld);
         c.own(c.target, kSomeoneElse, kSomeoneElse);
         fs::permissions(c.target, fs::perms(0666));
         fs::permissions(c.dir.path(), fs::perms(0777));
         return true;
       },
       // The user cannot give the new file that owner: in place.
       Result::kReplaced, Result::kInPlace,
       [](const Case& c) {
         EXPECT_EQ(status_of(c.target).st_uid, kSomeoneElse);
         EXPECT_EQ(status_of(c.target).st_gid, kSomeoneElse);
         EXPECT_EQ(status_of(c.target).st_mode & 07777, 0666u);
       }},
      {"another user's file that only its owner may write",
       [](Case& c, std::string&) {
         c.target = c.file("BULL.ASC");
         write_file(c.target, kOld);
         c.own(c.target, kSomeoneElse, kSomeoneElse);
         fs::permissions(c.target, fs::perms(0644));
         fs::permissions(c.dir.path(), fs::perms(0777));
         return true;
       },
       Result::kReplaced, Result::kRefused},
      {"mode 640, its ACL and extended attributes are kept",
       [](Case& c, std::string& why) {
         c.target = c.file("BULL.ASC");
         write_file(c.target, kOld);
         c.own(c.target, c.runner.uid, c.runner.gid);
         c.own(c.dir.path(), c.runner.uid, c.runner.gid);
         std::string acl = access_acl();
         if (::setxattr(c.target.c_str(), "user.felt", "door", 4, 0) != 0 ||
             ::setxattr(c.target.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) !=
                 0) {
           why = std::string("no extended attributes or ACLs here: ") + std::strerror(errno);
           return false;
         }
         fs::permissions(c.target, fs::perms(0640));
         return true;
       },
       Result::kReplaced, Result::kReplaced,
       [](const Case& c) {
         EXPECT_EQ(status_of(c.target).st_mode & 07777, 0640u);
         EXPECT_EQ(attribute(c.target, "user.felt"), "door");
         EXPECT_EQ(attribute(c.target, "system.posix_acl_access").size(), access_acl().size());
       }},
      {"a read-only file, mode 444",
       [](Case& c, std::string&) {
         c.target = c.file("BULL.ASC");
         write_file(c.target, kOld);
         c.own(c.target, c.runner.uid, c.runner.gid);
         c.own(c.dir.path(), c.runner.uid, c.runner.gid);
         fs::permissions(c.target, fs::perms(0444));
         return true;
       },
       Result::kReplaced, Result::kRefused,
       [](const Case& c) { EXPECT_EQ(status_of(c.target).st_mode & 07777, 0444u); }},
      {"a directory without write permission",
       [](Case& c, std::string&) {
         c.target = c.file("BULL.ASC");
         write_file(c.target, kOld);
         c.own(c.target, c.runner.uid, c.runner.gid);
         fs::permissions(c.target, fs::perms(0644));
         c.own(c.dir.path(), c.runner.uid, c.runner.gid);
         fs::permissions(c.dir.path(), fs::perms(0555));
         return true;
       },
       // Root may write any directory; the user's directory refuses the new
       // file, so the old one is written in place.
       Result::kReplaced, Result::kInPlace},
      {"a missing bulletin in a directory without write permission",
       [](Case& c, std::string&) {
         c.target = c.file("BULL.ASC");
         c.own(c.dir.path(), c.runner.uid, c.runner.gid);
         fs::permissions(c.dir.path(), fs::perms(0555));
         return true;
       },
       // The open that creates it is refused for the user, as it always was.
       Result::kReplaced, Result::kRefused},
      {"a sticky directory that is not world-writable, holding another user's file",
       [](Case& c, std::string&) {
         c.target = c.file("BULL.ASC");
         write_file(c.target, kOld);
         c.own(c.target, kSomeoneElse, kShared);
         fs::permissions(c.target, fs::perms(0664));
         c.own(c.dir.path(), 0, kShared);
         fs::permissions(c.dir.path(), fs::perms(01775));
         c.extra_groups = {std::to_string(kShared)};
         return true;
       },
       // The user may write the file (by its group) and make files in the
       // directory, but cannot give a new file another user's owner: in
       // place, before any rename.
       Result::kReplaced, Result::kInPlace,
       [](const Case& c) { EXPECT_EQ(status_of(c.target).st_uid, kSomeoneElse); }},
      {"a file mounted on its own refuses the rename: copied in",
       [](Case& c, std::string& why) {
         c.target = c.file("BULL.ASC");
         write_file(c.target, kOld);
         write_file(c.file("SOURCE.TXT"), kOld);
         for (const char* name : {"BULL.ASC", "SOURCE.TXT"}) {
           c.own(c.file(name), c.runner.uid, c.runner.gid);
         }
         c.own(c.dir.path(), c.runner.uid, c.runner.gid);
         if (::mount(c.file("SOURCE.TXT").c_str(), c.target.c_str(), nullptr, MS_BIND, nullptr) !=
             0) {
           why = std::string("cannot bind-mount a file here: ") + std::strerror(errno);
           return false;
         }
         std::string target = c.target;
         c.cleanup = [target] { ::umount2(target.c_str(), MNT_DETACH); };
         return true;
       },
       Result::kInPlace, Result::kInPlace,
       [](const Case& c) { EXPECT_EQ(read_file(c.file("SOURCE.TXT")), plain_of_two_players()); }},
      {"/dev/null",
       [](Case& c, std::string&) {
         c.bulletin_path = "/dev/null";
         return true;
       },
       Result::kDevice, Result::kDevice},
      {"NUL",
       [](Case& c, std::string&) {
         c.bulletin_path = "nul";
         return true;
       },
       Result::kDevice, Result::kDevice},
  };
  return kTable;
}

void check_row(const Row& row, const Runner& runner) {
  Result expected = runner.root ? row.as_root : row.as_user;
  SCOPED_TRACE(std::string(row.what) + " as " + runner.name + ": expected " +
               result_name(expected));
  Case c(runner);
  std::string why;
  if (!row.make(c, why)) {
    std::printf("passed over: %s as %s: %s\n", row.what, runner.name, why.c_str());
    return;
  }
  write_inputs(c);
  bool existed = !c.target.empty() && fs::exists(c.target);
  ino_t inode = existed ? status_of(c.target).st_ino : 0;
  std::vector<std::string> before = directory_names(c.dir.path());
  RunResult run = run_as(c);
  switch (expected) {
    case Result::kRefused:
      EXPECT_EQ(run.status, 1);
      EXPECT_TRUE(is_failure_report(run.output, "Path/File access error", "FELTRANK"))
          << run.output;
      if (existed) {
        EXPECT_EQ(read_file(c.target), kOld);
      } else {
        EXPECT_FALSE(fs::exists(c.target)) << "made though refused";
      }
      break;
    case Result::kDevice:
      EXPECT_EQ(run.status, 0) << run.output;
      EXPECT_EQ(directory_names(c.dir.path()), before);
      break;
    case Result::kReplaced:
    case Result::kInPlace:
      EXPECT_EQ(run.status, 0) << run.output;
      EXPECT_EQ(read_file(c.target), plain_of_two_players());
      if (inode != 0 && expected == Result::kReplaced) {
        EXPECT_NE(status_of(c.target).st_ino, inode) << "not a new file";
      }
      if (expected == Result::kInPlace) {
        EXPECT_EQ(status_of(c.target).st_ino, inode) << "not the same file";
      }
      row.check(c);
      break;
  }
  for (const auto& entry : fs::recursive_directory_iterator(c.dir.path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path() << " was left";
  }
  fs::permissions(c.dir.path(), fs::perms(0755));
}

TEST(ReplacementTargets, AsRoot) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root (the tests run as root in CI)";
  static const Runner kRoot{"root", 0, 0, true};
  for (const Row& row : rows()) check_row(row, kRoot);
}

TEST(ReplacementTargets, AsAnUnprivilegedUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to change to the user nobody";
  if (!file_exists("/usr/bin/setpriv")) GTEST_SKIP() << "setpriv (util-linux) is missing";
  static const Runner kUser{"nobody", kNobody, kNogroup, false};
  for (const Row& row : rows()) check_row(row, kUser);
}

// A FIFO is written in place, as a device: whoever reads it gets the
// bulletin, and nothing is made beside it.
TEST(ReplacementTargets, Fifo) {
  TempDir dir;
  write_file(dir.file("FELT.CFG"), "a\r\nb\r\nc\r\nd\r\nnul\r\nBULL.ASC\r\n2\r\n");
  write_file(dir.file("PLAYERIN.DAT"), kPlayers);
  ASSERT_EQ(::mkfifo(dir.file("BULL.ASC").c_str(), 0600), 0);
  pid_t reader = ::fork();
  if (reader == 0) {
    std::string bytes = read_file(dir.file("BULL.ASC"));
    ::_exit(bytes == plain_of_two_players() ? 0 : 1);
  }
  RunResult run = run_program_in(dir.path(), FELTRANK_PATH, {"felt.cfg"});
  EXPECT_EQ(run.status, 0) << run.output;
  int status = 0;
  ::waitpid(reader, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reader got another bulletin";
  EXPECT_EQ(directory_names(dir.path()),
            (std::vector<std::string>{"BULL.ASC", "FELT.CFG", "PLAYERIN.DAT"}));
}

}  // namespace
}  // namespace felt::testing
