// Failure locations: every step of each program's main routine that can
// fail is made to fail in turn, by a damaged or missing input or by a
// refused write, and the location in its report is kept under the step's
// name. Two steps never share a location, one step always shows the same
// one (a statement in a loop, say), and the locations are the same from
// run to run and in the programs themselves.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "common/console/keyboard.h"
#include "common/program/command_line.h"
#include "common/program/program_frame.h"
#include "rank/feltrank.h"
#include "setup/feltconf.h"
#include "tests/test_util.h"
#include "wipe/feltwipe.h"

namespace felt::testing {
namespace {

namespace fs = std::filesystem;

struct Program {
  const ProgramInfo& info;
  void (*main_routine)();
  std::string command_tail;
};

const Program kRank{kFeltrankProgram, feltrank_main_routine, "felt.cfg"};
const Program kConf{kFeltconfProgram, feltconf_main_routine, ""};
const Program kWipe{kFeltwipeProgram, feltwipe_main_routine, ""};

// What a run leaves: its report's failure text and location ("" for none).
struct Report {
  int status = 0;
  std::string failure;
  std::string location;
};

Report report_of(int status, const std::string& output) {
  static const std::regex kForm(
      "\r\n(.*) in module FELT[A-Z]{4} at address ([0-9A-F]{4}:[0-9A-F]{4})\r\n");
  Report report{status, "", ""};
  std::smatch match;
  if (std::regex_search(output, match, kForm)) {
    report.failure = match[1].str();
    report.location = match[2].str();
  }
  return report;
}

// Runs `program` in-process in `dir`, with `input` as redirected standard
// input and the `write`th write to a file refused (none when 0).
Report run_in_process(const Program& program, const TempDir& dir, const std::string& input = "",
                      int write = 0) {
  ScopedWorkingDirectory in_dir(dir.path());
  FaultySystem system;
  system.pretend_terminals(false, false);
  if (write > 0) system.fail_nth_of("write", write, EIO);
  set_command_tail(program.command_tail);
  ScopedStdin stdin_bytes(input);
  keyboard_reset();
  ScopedSystem scoped(system);
  CapturedStdout captured;
  int status = run_program(program.info, program.main_routine);
  Report report = report_of(status, captured.take());
  keyboard_reset();
  return report;
}

// The locations of one program's steps, each kept under the step's name.
class Steps {
 public:
  explicit Steps(const Program& program) : program_(program) {}

  // Runs the program as `setup` and `input` make it fail, and keeps the
  // location under `step`.
  void fail(const std::string& step, const std::function<void(const TempDir&)>& setup,
            const std::string& input = "") {
    TempDir dir;
    setup(dir);
    Report report = run_in_process(program_, dir, input);
    EXPECT_EQ(report.status, 1) << step;
    EXPECT_NE(report.location, "") << step << ": no report";
    keep(step, report.location);
  }

  // Refuses every write to a file in turn, writes 1 to `writes`, one run
  // each, while `setup` makes the files written devices, which take one
  // byte a write. A device's byte goes out when the next one arrives, or
  // at the close: `step_of(write)` names the step that then fails.
  void fail_each_write(const std::function<void(const TempDir&)>& setup, const std::string& input,
                       int writes, const std::function<std::string(int)>& step_of) {
    // The devices take the bytes, so one directory serves every run.
    TempDir dir;
    setup(dir);
    for (int write = 1; write <= writes; ++write) {
      Report report = run_in_process(program_, dir, input, write);
      std::string step = step_of(write);
      ASSERT_EQ(report.status, 1) << step << ", write " << write;
      EXPECT_EQ(report.failure, "Device I/O error") << step;
      keep(step, report.location);
    }
  }

  // Two steps never share a location.
  void expect_distinct() const {
    std::map<std::string, std::string> step_at;
    for (const auto& [step, location] : locations_) {
      auto [it, added] = step_at.emplace(location, step);
      EXPECT_TRUE(added) << step << " and " << it->second << " share " << location;
    }
  }

  const std::map<std::string, std::string>& locations() const { return locations_; }

 private:
  void keep(const std::string& step, const std::string& location) {
    auto [it, added] = locations_.emplace(step, location);
    EXPECT_EQ(it->second, location) << step << " failed at two locations";
  }

  const Program& program_;
  std::map<std::string, std::string> locations_;
};

const std::string kMissing = "(missing)";
const std::string kConfig = "a\r\nb\r\nc\r\nd\r\nbull.ans\r\nbull.asc\r\n2\r\n";
// Both bulletins on the null device, which takes one byte a write.
const std::string kDeviceConfig = "a\r\nb\r\nc\r\nd\r\n\\DEV\\NULL\r\n\\DEV\\NULL\r\n2\r\n";
const std::string kPlayers =
    " 1 \r\n12-12-2026\r\n 3 \r\n\"1\",\"Ann\",\"12-12-2026\",300\r\n"
    "\"2\",\"Bob\",\"12-12-2026\",200\r\n\"3\",\"Cy\",\"12-12-2026\",100\r\n";

std::string repeat(const std::string& line, int times) {
  std::string bytes;
  for (int i = 0; i < times; ++i) bytes += line;
  return bytes;
}

// The line (from 0) that holds byte `k` (from 1) of `bytes`.
int line_of_byte(const std::string& bytes, int k) {
  int line = 0;
  for (int i = 0; i < k - 1 && i < static_cast<int>(bytes.size()); ++i) {
    if (bytes[static_cast<std::size_t>(i)] == '\n') ++line;
  }
  return line;
}

// The bulletins of a normal run on kPlayers, for their line layout.
struct Bulletins {
  std::string plain;
  std::string colour;
};

Bulletins normal_bulletins() {
  TempDir dir;
  write_file(dir.file("FELT.CFG"), kConfig);
  write_file(dir.file("PLAYERIN.DAT"), kPlayers);
  RunResult run = run_program_in(dir.path(), FELTRANK_PATH, {"felt.cfg"});
  EXPECT_EQ(run.status, 0) << run.output;
  return {read_file(dir.file("BULL.ASC")), read_file(dir.file("BULL.ANS"))};
}

Steps feltrank_steps() {
  Steps steps(kRank);
  // kMissing leaves a file out.
  auto with = [](const std::string& config, const std::string& players) {
    return [config, players](const TempDir& dir) {
      if (config != kMissing) write_file(dir.file("FELT.CFG"), config);
      if (players != kMissing) write_file(dir.file("PLAYERIN.DAT"), players);
    };
  };
  steps.fail("open the configuration", with(kMissing, kMissing));
  for (int read = 1; read <= 6; ++read) {
    steps.fail("configuration read " + std::to_string(read),
               with(repeat("x\r\n", read - 1), kMissing));
  }
  steps.fail("open the player file", with(kConfig, kMissing));
  // Only blanks; the first line; the first two lines.
  const std::string header_cut_short[] = {" ", " 1 \r\n", " 1 \r\n12-12-2026\r\n"};
  for (int read = 1; read <= 3; ++read) {
    steps.fail("header read " + std::to_string(read), with(kConfig, header_cut_short[read - 1]));
  }
  const std::string header = " 1 \r\n12-12-2026\r\n 2 \r\n";
  steps.fail("record count to an integer", with(kConfig, " 1 \r\n12-12-2026\r\n 40000 \r\n"));
  steps.fail("first array", with(kConfig, " 1 \r\n12-12-2026\r\n 20000 \r\n"));
  // The record statement runs once for each record: one step.
  steps.fail("record read", with(kConfig, header));
  steps.fail("record read", with(kConfig, header + "\"1\",\"Ann\",\"12-12-2026\",300\r\n"));
  steps.fail("open the plain bulletin", [&](const TempDir& dir) {
    with(kConfig, kPlayers)(dir);
    fs::create_directory(dir.file("BULL.ASC"));
  });
  steps.fail("open the colour bulletin", [&](const TempDir& dir) {
    with(kConfig, kPlayers)(dir);
    fs::create_directory(dir.file("BULL.ANS"));
  });

  // Every line of both bulletins, written to the null device.
  const Bulletins bulletins = normal_bulletins();
  const int plain = static_cast<int>(bulletins.plain.size());
  const int colour = static_cast<int>(bulletins.colour.size());
  constexpr const char* kPlainLines[] = {"plain: empty line 1", "plain: title",
                                         "plain: empty line 2"};
  constexpr const char* kColourLines[] = {
      "colour: empty line",  "colour: top border", "colour: blank row 1", "colour: title",
      "colour: blank row 2", "colour: heading",    "colour: blank row 3"};
  constexpr const char* kColourEnd[] = {"colour: blank row 4", "colour: bottom border",
                                        "colour: final reset"};
  const int players = 3;
  // Each item of a line is a step: the two empty items that reach column
  // 28, then the title, or the name with its blanks and the score.
  auto plain_step = [&](int byte) -> std::string {
    int line = line_of_byte(bulletins.plain, byte);
    int column = byte - 1 - static_cast<int>(bulletins.plain.rfind('\n', byte - 2) + 1);
    if (byte == 1) column = 0;
    if (line == 1) return column < 28 ? "plain: title zones" : kPlainLines[line];
    if (line < 3) return kPlainLines[line];
    if (column < 28) return "plain: player zones";
    return column < 42 ? "plain: player name" : "plain: player score";
  };
  auto colour_step = [&](int byte) -> std::string {
    int line = line_of_byte(bulletins.colour, byte);
    if (line < 7) return kColourLines[line];
    if (line < 7 + players) return "colour: player row";
    return kColourEnd[line - 7 - players];
  };
  steps.fail_each_write(with(kDeviceConfig, kPlayers), "", plain + colour,
                        [&](int write) -> std::string {
                          if (write < plain) return plain_step(write + 1);
                          if (write == plain) return "plain: close";
                          write -= plain;
                          return write < colour ? colour_step(write + 1) : "colour: close";
                        });
  return steps;
}

TEST(FailureLocations, FeltrankGivesEachStepItsOwn) {
  Steps steps = feltrank_steps();
  steps.expect_distinct();
  EXPECT_EQ(steps.locations().size(), 36u) << "the steps named above";
  // The same in the program itself, run after run.
  for (int read = 1; read <= 6; ++read) {
    TempDir dir;
    write_file(dir.file("FELT.CFG"), repeat("x\r\n", read - 1));
    for (int run = 0; run < 2; ++run) {
      RunResult result = run_program_in(dir.path(), FELTRANK_PATH, {"felt.cfg"});
      EXPECT_EQ(report_of(result.status, result.output).location,
                steps.locations().at("configuration read " + std::to_string(read)));
    }
  }
}

// feltrank --check reads with the run's own steps, so a failure there shows
// the run's location; checking a bulletin is a step of its own.
TEST(FailureLocations, FeltrankCheckSharesTheStepsOfTheRunUpToTheWriting) {
  // The tail without --check, as main() hands it on.
  const Program check{kFeltrankProgram, feltrank_check_routine, "felt.cfg"};
  Steps steps(check);
  auto with = [](const std::string& config, const std::string& players) {
    return [config, players](const TempDir& dir) {
      if (config != kMissing) write_file(dir.file("FELT.CFG"), config);
      if (players != kMissing) write_file(dir.file("PLAYERIN.DAT"), players);
    };
  };
  steps.fail("open the configuration", with(kMissing, kMissing));
  for (int read = 1; read <= 6; ++read) {
    steps.fail("configuration read " + std::to_string(read),
               with(repeat("x\r\n", read - 1), kMissing));
  }
  steps.fail("open the player file", with(kConfig, kMissing));
  steps.fail("record count to an integer", with(kConfig, " 1 \r\n12-12-2026\r\n 40000 \r\n"));
  steps.fail("record read", with(kConfig, " 1 \r\n12-12-2026\r\n 2 \r\n"));
  steps.fail("check the plain bulletin", [&](const TempDir& dir) {
    with(kConfig, kPlayers)(dir);
    fs::create_directory(dir.file("BULL.ASC"));
  });
  steps.fail("check the colour bulletin", [&](const TempDir& dir) {
    with(kConfig, kPlayers)(dir);
    fs::create_directory(dir.file("BULL.ANS"));
  });
  steps.expect_distinct();
  const Steps run = feltrank_steps();
  std::map<std::string, std::string> run_step_at;
  for (const auto& [step, location] : run.locations()) run_step_at[location] = step;
  for (const auto& [step, location] : steps.locations()) {
    if (step.starts_with("check ")) {
      EXPECT_FALSE(run_step_at.contains(location))
          << step << " shares " << location << " with " << run_step_at[location];
    } else {
      EXPECT_EQ(location, run.locations().at(step)) << step;
    }
  }
}

TEST(FailureLocations, FeltconfGivesEachStepItsOwn) {
  Steps steps(kConf);
  auto nothing = [](const TempDir&) {};
  // Redirected input that ends before question k is answered.
  for (int question = 1; question <= 8; ++question) {
    steps.fail("question " + std::to_string(question), nothing, repeat("\r", question - 1));
  }
  steps.fail(
      "open the configuration",
      [](const TempDir& dir) { fs::create_directory(dir.file("FELT.CFG")); }, repeat("\r", 8));
  // The seven lines are one statement in a loop; the file is the null
  // device.
  const std::string answers = "\\DEV\\NULL\r" + repeat("\r", 7);
  const int bytes = 4 * 2 + 10 + 10 + 2;  // four empty lines, bull.ans, bull.asc, one empty
  steps.fail_each_write(nothing, answers, bytes, [&](int write) -> std::string {
    return write < bytes ? "configuration line" : "close";
  });
  steps.expect_distinct();
  EXPECT_EQ(steps.locations().size(), 11u);
}

TEST(FailureLocations, FeltwipeGivesEachStepItsOwn) {
  Steps steps(kWipe);
  steps.fail("open the player file",
             [](const TempDir& dir) { fs::create_directory(dir.file("PLAYERIN.DAT")); });
  steps.fail("open the high-score file",
             [](const TempDir& dir) { fs::create_directory(dir.file("HISCORE.DAT")); });
  // Both files are links to the null device: each byte is a write.
  auto devices = [](const TempDir& dir) {
    fs::create_symlink("/dev/null", dir.file("PLAYERIN.DAT"));
    fs::create_symlink("/dev/null", dir.file("HISCORE.DAT"));
  };
  // Each item is a step: " 1 ", the date and " 1 " on lines of their own,
  // then the record's four items; the high-score record's three.
  struct Item {
    const char* step;
    int bytes;
  };
  constexpr Item kPlayerItems[] = {{"player file: first header line", 5},
                                   {"player file: date", 12},
                                   {"player file: count", 5},
                                   {"player file: record's empty ident", 3},
                                   {"player file: record's name", 12},
                                   {"player file: record's date", 13},
                                   {"player file: record's score", 6}};
  constexpr Item kHiscoreItems[] = {{"high-score file: empty ident", 3},
                                    {"high-score file: name", 9},
                                    {"high-score file: score", 3}};
  auto item_of = [](const auto& items, int byte) -> std::string {
    for (const Item& item : items) {
      if (byte <= item.bytes) return item.step;
      byte -= item.bytes;
    }
    return "";
  };
  const int player_bytes = 5 + 12 + 5 + 3 + 12 + 13 + 6;
  const int hiscore_bytes = 3 + 9 + 3;
  steps.fail_each_write(devices, "", player_bytes + hiscore_bytes, [&](int write) -> std::string {
    if (write < player_bytes) return item_of(kPlayerItems, write + 1);
    if (write == player_bytes) return "player file: close";
    write -= player_bytes;
    return write < hiscore_bytes ? item_of(kHiscoreItems, write + 1) : "high-score file: close";
  });
  steps.expect_distinct();
  EXPECT_EQ(steps.locations().size(), 14u);
}

}  // namespace
}  // namespace felt::testing
