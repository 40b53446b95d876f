// feltrank against hostile files, through the real executable: random
// bytes, one field of 100 MB, the largest and the first too large player
// count, records that run out, NULs and byte 26, lines ended by CR or LF
// alone, and configuration files that are a directory, a device or empty.
// Each run must end in a named failure or in correct bulletins, within its
// memory (the text store of 64 MiB and the 64 KB data area) and without
// hanging: the child runs under an address-space and a CPU-time limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "tests/expected_bulletins.h"
#include "tests/test_util.h"

namespace felt::testing {
namespace {

using namespace std::string_literals;

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer reserves terabytes of address space for its shadow memory,
// so the memory limit can only hold in the plain build.
constexpr std::size_t kAddressSpace = 0;
#else
// The text store of 64 MiB; room for a field's raw text, which may grow as
// large, to be moved once more while it grows; and 32 MiB for the program,
// its data area and its libraries.
constexpr std::size_t kAddressSpace = 160u << 20;
#endif
constexpr int kCpuSeconds = 20;

const std::string kConfig =
    "C:\\DOOR\\DOOR.SYS\r\nThe Felt BBS\r\nSam\r\nSysop\r\nbull.ans\r\nbull.asc\r\n2\r\n";

std::string header(const std::string& count) { return " 1 \r\n12-12-2026\r\n " + count + " \r\n"; }

std::string record(const std::string& name, const std::string& score,
                   const std::string& line_end = "\r\n") {
  return "\"\",\"" + name + "\",\"12-12-2026\"," + score + line_end;
}

struct Outcome {
  TempDir dir;
  RunResult run;
  std::string plain() const { return read_file(dir.file("BULL.ASC")); }
  std::string colour() const { return read_file(dir.file("BULL.ANS")); }
  bool wrote_bulletins() const {
    return file_exists(dir.file("BULL.ASC")) || file_exists(dir.file("BULL.ANS"));
  }
};

void run_rank(Outcome& outcome, const std::vector<std::string>& args = {"felt.cfg"}) {
  ChildLimits limits;
  limits.address_space_bytes = kAddressSpace;
  limits.cpu_seconds = kCpuSeconds;
  outcome.run = run_program_limited(outcome.dir.path(), FELTRANK_PATH, args, limits);
}

// The failure text of the one report in `output`, or "" when it holds none.
std::string reported_failure(const std::string& output) {
  static const std::regex kForm(
      "\r\n(.*) in module FELTRANK at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
  std::smatch match;
  return std::regex_match(output, match, kForm) ? match[1].str() : "";
}

void expect_failure(const Outcome& outcome, const std::string& text) {
  EXPECT_EQ(outcome.run.status, 1) << outcome.run.output;
  EXPECT_EQ(reported_failure(outcome.run.output), text) << outcome.run.output;
  EXPECT_FALSE(outcome.wrote_bulletins());
}

std::size_t line_count(const std::string& bytes) {
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = bytes.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  return lines;
}

void expect_bulletins(const Outcome& outcome,
                      const std::vector<std::pair<std::string, std::string>>& rows) {
  ASSERT_EQ(outcome.run.status, 0) << outcome.run.output;
  EXPECT_EQ(outcome.run.output, "");
  EXPECT_EQ(outcome.plain(), plain_expected(rows));
  EXPECT_EQ(line_count(outcome.colour()), 10 + rows.size());
  for (const auto& [name, score] : rows) {
    EXPECT_NE(outcome.colour().find(name.substr(0, 22)), std::string::npos) << name;
  }
}

// Writes `count` bytes of `fill` without holding them in memory.
void append_run(const std::string& path, std::size_t count, char fill) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  std::string chunk(1 << 20, fill);
  for (std::size_t left = count; left > 0;) {
    std::size_t n = std::min(left, chunk.size());
    out.write(chunk.data(), static_cast<std::streamsize>(n));
    left -= n;
  }
}

void append_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

// Random bytes make the run fail in one of the ways that a damaged file
// can, or give bulletins; either way it ends, and reports at most once.
TEST(HostileFiles, RandomBytes) {
  const std::vector<std::string> damaged_file_failures = {
      "Input past end of file", "Overflow",
      "Type mismatch",          "Out of memory",
      "Subscript out of range", "Out of string space",
      "Bad record number"};
  std::mt19937 random(20261212);
  struct Case {
    const char* what;
    std::string prefix;  // before the random bytes
    std::size_t size;
  } cases[] = {
      {"random bytes", "", 4096},
      {"random bytes, 1 MB", "", 1 << 20},
      {"a header of 5, then random bytes", header("5"), 4096},
      {"a header of 5119, then random bytes", header("5119"), 64 << 10},
  };
  for (const Case& c : cases) {
    for (int trial = 0; trial < 4; ++trial) {
      SCOPED_TRACE(std::string(c.what) + ", trial " + std::to_string(trial));
      Outcome outcome;
      std::string bytes = c.prefix;
      for (std::size_t i = 0; i < c.size; ++i) bytes.push_back(static_cast<char>(random()));
      write_file(outcome.dir.file("FELT.CFG"), kConfig);
      write_file(outcome.dir.file("PLAYERIN.DAT"), bytes);
      run_rank(outcome);
      if (outcome.run.status == 0) {
        EXPECT_EQ(outcome.run.output, "");
        EXPECT_TRUE(file_exists(outcome.dir.file("BULL.ASC")));
        EXPECT_TRUE(file_exists(outcome.dir.file("BULL.ANS")));
      } else {
        EXPECT_EQ(outcome.run.status, 1) << outcome.run.output;
        std::string failure = reported_failure(outcome.run.output);
        EXPECT_NE(std::find(damaged_file_failures.begin(), damaged_file_failures.end(), failure),
                  damaged_file_failures.end())
            << outcome.run.output;
        EXPECT_FALSE(outcome.wrote_bulletins());
      }
    }
  }
}

// One field of 100 MB does not fit in the 64 MiB text store, whether it is
// a text field, a quoted one or a number field.
TEST(HostileFiles, OneFieldOf100Megabytes) {
  struct Case {
    const char* what;
    std::string before;
    char fill;
  } cases[] = {
      {"a name", header("1") + "\"\",", 'n'},
      {"a quoted name", header("1") + "\"\",\"", 'q'},
      {"a score", header("1") + "\"\",\"Ann\",\"12-12-2026\",", '7'},
      {"the first configuration line", "", 'c'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome outcome;
    bool in_config = c.before.empty();
    std::string big = outcome.dir.file(in_config ? "FELT.CFG" : "PLAYERIN.DAT");
    append_bytes(big, c.before);
    append_run(big, 100u << 20, c.fill);
    append_bytes(big, "\r\n");
    if (!in_config) write_file(outcome.dir.file("FELT.CFG"), kConfig);
    run_rank(outcome);
    expect_failure(outcome, "Out of string space");
  }
}

// 5,119 players fill the data area's three text arrays exactly; one more
// does not fit.
TEST(HostileFiles, PlayerCountsAtTheDataAreaLimit) {
  {
    SCOPED_TRACE("5119 players");
    Outcome outcome;
    std::string bytes = header("5119");
    for (int i = 1; i <= 5119; ++i) bytes += record("P" + std::to_string(i), std::to_string(i));
    write_file(outcome.dir.file("FELT.CFG"), kConfig);
    write_file(outcome.dir.file("PLAYERIN.DAT"), bytes);
    run_rank(outcome);
    std::vector<std::pair<std::string, std::string>> rows;
    for (int i = 5119; i > 5109; --i)
      rows.push_back({"P" + std::to_string(i), " " + std::to_string(i)});
    expect_bulletins(outcome, rows);
  }
  {
    SCOPED_TRACE("5120 players");
    Outcome outcome;
    std::string bytes = header("5120");
    for (int i = 1; i <= 5120; ++i) bytes += record("P" + std::to_string(i), std::to_string(i));
    write_file(outcome.dir.file("FELT.CFG"), kConfig);
    write_file(outcome.dir.file("PLAYERIN.DAT"), bytes);
    run_rank(outcome);
    expect_failure(outcome, "Out of memory");
  }
}

// Files whose bytes the field reader must take apart by its own rules.
TEST(HostileFiles, DamagedPlayerFiles) {
  using Rows = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* what;
    std::string players;
    std::string failure;  // "" for bulletins
    Rows rows;
  } cases[] = {
      {"records run out early",
       header("5") + record("Ann", "5") + record("Bob", "7") + record("Cy", "1"),
       "Input past end of file",
       {}},
      {"records end in the middle of one",
       header("2") + record("Ann", "5") + "\"\",\"Bob\"",
       "Input past end of file",
       {}},
      {"nothing after the header", header("1"), "Input past end of file", {}},
      {"an empty player file", "", "Input past end of file", {}},
      // NUL bytes are dropped wherever they stand, inside quotes too.
      {"NULs in fields",
       header("2") +
           record("A\0nn"s,
                  "5\0"
                  "0"s) +
           "\"\0\",\"B\0ob\",\"12-12-2026\",7\r\n"s,
       "",
       {{"Ann", " 50"}, {"Bob", " 7"}}},
      // Byte 26 ends the data: what follows it is never read.
      {"byte 26 after the last record",
       header("1") + record("Ann", "5") + "\x1a" + "garbage,\"x\r\n",
       "",
       {{"Ann", " 5"}}},
      {"byte 26 inside a record",
       header("2") + record("Ann", "5") + "\"\",\"B\x1aob\",\"x\",1\r\n",
       "Input past end of file",
       {}},
      {"byte 26 inside a quoted name",
       header("1") + "\"\",\"An\x1an\",\"12-12-2026\",5\r\n",
       "Input past end of file",
       {}},
      // A carriage return alone ends a line as well as CR LF does.
      {"lines ended by CR alone",
       " 1 \r12-12-2026\r 2 \r" + record("Ann", "5", "\r") + record("Bob", "7", "\r"),
       "",
       {{"Bob", " 7"}, {"Ann", " 5"}}},
      // A line feed alone ends no field, so read by the field rules the
      // file would give an empty top ten; it is refused instead.
      {"lines ended by LF alone",
       " 1 \n12-12-2026\n 2 \n" + record("Ann", "5", "\n") + record("Bob", "7", "\n"),
       "Bad record number",
       {}},
      {"a negative count", header("-1"), "Subscript out of range", {}},
      {"a count of 1E39", header("1E39"), "Overflow", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome outcome;
    write_file(outcome.dir.file("FELT.CFG"), kConfig);
    write_file(outcome.dir.file("PLAYERIN.DAT"), c.players);
    run_rank(outcome);
    if (c.failure.empty()) {
      expect_bulletins(outcome, c.rows);
    } else {
      expect_failure(outcome, c.failure);
    }
  }
}

TEST(HostileFiles, ConfigurationFiles) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string failure;
  } cases[] = {
      {"a directory", {"felt.cfg"}, "Path/File access error"},
      {"a device", {"/dev/null"}, "Input past end of file"},
      {"an empty file", {"empty.cfg"}, "Input past end of file"},
      {"five lines", {"short.cfg"}, "Input past end of file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome outcome;
    std::filesystem::create_directory(outcome.dir.file("FELT.CFG"));
    write_file(outcome.dir.file("EMPTY.CFG"), "");
    write_file(outcome.dir.file("SHORT.CFG"), "a\r\nb\r\nc\r\nd\r\nbull.ans\r\n");
    write_file(outcome.dir.file("PLAYERIN.DAT"), header("1") + record("Ann", "5"));
    run_rank(outcome, c.args);
    expect_failure(outcome, c.failure);
  }
}

}  // namespace
}  // namespace felt::testing
