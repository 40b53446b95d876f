// The bulletins as callers see them while feltrank runs: a reader that
// opens and reads the colour bulletin over and over while feltrank rewrites
// it a few hundred times sees only whole bulletins, old or new; two runs at
// once leave one whole bulletin each and nothing beside them; and a new
// file that a killed run left is removed by a later run once it is an hour
// old.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "tests/test_util.h"

namespace felt::testing {
namespace {

const std::string kConfig = "a\r\nb\r\nc\r\nd\r\nbull.ans\r\nbull.asc\r\n2\r\n";

std::string player_file(int first_score) {
  std::string bytes = " 1 \r\n12-12-2026\r\n 12 \r\n";
  for (int i = 1; i <= 12; ++i) {
    bytes += "\"\",\"Player " + std::to_string(i) + "\",\"12-12-2026\"," +
             std::to_string(first_score + i * 10) + "\r\n";
  }
  return bytes;
}

// The colour bulletin that `players` gives.
std::string colour_of(const std::string& players) {
  TempDir dir;
  write_file(dir.file("FELT.CFG"), kConfig);
  write_file(dir.file("PLAYERIN.DAT"), players);
  EXPECT_EQ(run_program_in(dir.path(), FELTRANK_PATH, {"felt.cfg"}).status, 0);
  return read_file(dir.file("BULL.ANS"));
}

// Starts feltrank in `directory` with standard input and output on the
// null device; its process id.
pid_t start_rank(const std::string& directory) {
  pid_t child = ::fork();
  if (child == 0) {
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
#ifdef FELT_TEST_EMULATOR
    // A cross build's program runs under the emulator that runs the tests
    // ("qemu-arm", or with options): the shell splits it, $0 is the program.
    ::execl("/bin/sh", "sh", "-c", FELT_TEST_EMULATOR " \"$0\" felt.cfg", FELTRANK_PATH,
            static_cast<char*>(nullptr));
#else
    ::execl(FELTRANK_PATH, FELTRANK_PATH, "felt.cfg", static_cast<char*>(nullptr));
#endif
    ::_exit(127);
  }
  return child;
}

int status_of(pid_t child) {
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(WholeBulletins, AReaderSeesOnlyWholeBulletins) {
  const std::string players_a = player_file(100);
  const std::string players_b = player_file(5000);
  const std::string colour_a = colour_of(players_a);
  const std::string colour_b = colour_of(players_b);
  ASSERT_NE(colour_a, colour_b);
  ASSERT_GT(colour_a.size(), 1024u) << "a bulletin of several write-outs";
  TempDir dir;
  write_file(dir.file("FELT.CFG"), kConfig);
  write_file(dir.file("BULL.ANS"), colour_a);
  // The reader, a process of its own: until told to stop, it opens and
  // reads the bulletin, and counts what it found.
  pid_t reader = ::fork();
  if (reader == 0) {
    long whole = 0;
    long broken = 0;
    while (!file_exists(dir.file("STOP"))) {
      std::string bytes = read_file(dir.file("BULL.ANS"));
      (bytes == colour_a || bytes == colour_b ? whole : broken) += 1;
    }
    write_file(dir.file("COUNTS"), std::to_string(whole) + " " + std::to_string(broken));
    ::_exit(0);
  }
#ifdef FELT_TEST_EMULATOR
  constexpr int kRuns = 60;  // each run emulated costs twenty native ones
#else
  constexpr int kRuns = 300;
#endif
  int failed_runs = 0;
  for (int run = 0; run < kRuns; ++run) {
    write_file(dir.file("PLAYERIN.DAT"), run % 2 == 0 ? players_b : players_a);
    if (status_of(start_rank(dir.path())) != 0) ++failed_runs;
  }
  write_file(dir.file("STOP"), "");
  ASSERT_EQ(status_of(reader), 0);
  long whole = 0;
  long broken = 0;
  std::sscanf(read_file(dir.file("COUNTS")).c_str(), "%ld %ld", &whole, &broken);
  std::printf("%d runs: the reader saw %ld whole bulletins and %ld others\n", kRuns, whole, broken);
  EXPECT_EQ(failed_runs, 0);
  EXPECT_EQ(broken, 0) << "a reader saw an empty or partial bulletin";
  EXPECT_GT(whole, kRuns) << "the reader read too seldom to tell";
}

TEST(WholeBulletins, TwoRunsAtOnceLeaveOneWholeBulletinEach) {
  const std::string players = player_file(300);
  const std::string colour = colour_of(players);
  TempDir dir;
  write_file(dir.file("FELT.CFG"), kConfig);
  write_file(dir.file("PLAYERIN.DAT"), players);
  const std::vector<std::string> names = {"BULL.ANS", "BULL.ASC", "FELT.CFG", "PLAYERIN.DAT"};
  std::string plain;
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    pid_t first = start_rank(dir.path());
    pid_t second = start_rank(dir.path());
    EXPECT_EQ(status_of(first), 0);
    EXPECT_EQ(status_of(second), 0);
    EXPECT_EQ(read_file(dir.file("BULL.ANS")), colour);
    if (round == 0) plain = read_file(dir.file("BULL.ASC"));
    EXPECT_EQ(read_file(dir.file("BULL.ASC")), plain);
    EXPECT_EQ(directory_names(dir.path()), names) << "something was left beside the bulletins";
    if (::testing::Test::HasFailure()) break;
  }
}

TEST(WholeBulletins, ANewFileLeftAnHourAgoIsRemoved) {
  TempDir dir;
  write_file(dir.file("FELT.CFG"), kConfig);
  write_file(dir.file("PLAYERIN.DAT"), player_file(300));
  // Left by killed runs: one of two hours ago, one of a minute ago (whose
  // run might still be writing it), and one beside another file.
  const char* const old_one = ".BULL.ANS.99999.new";
  const char* const recent = ".BULL.ANS.99998.new";
  const char* const other = ".OTHER.ANS.99997.new";
  for (const char* name : {old_one, recent, other}) write_file(dir.file(name), "half a bulletin");
  auto age = [&](const char* name, std::time_t seconds) {
    struct timespec times[2] = {{std::time(nullptr) - seconds, 0},
                                {std::time(nullptr) - seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.file(name).c_str(), times, 0), 0);
  };
  age(old_one, std::time_t{2} * 60 * 60);
  age(recent, 60);
  age(other, std::time_t{2} * 60 * 60);
  EXPECT_EQ(run_program_in(dir.path(), FELTRANK_PATH, {"felt.cfg"}).status, 0);
  EXPECT_FALSE(file_exists(dir.file(old_one)));
  EXPECT_TRUE(file_exists(dir.file(recent)));
  EXPECT_TRUE(file_exists(dir.file(other))) << "not the bulletin's: not this run's to remove";
}

}  // namespace
}  // namespace felt::testing
