// Help, version and stray arguments, end to end: answered before any file
// is opened, so the data files stay byte for byte what they were.
#include "common/program/command_options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "felt_version.h"
#include "tests/test_util.h"

namespace felt::testing {
namespace {

struct Program {
  const char* path;
  const CommandUsage* usage;
};

const Program kPrograms[] = {{FELTRANK_PATH, &kFeltrankUsage},
                             {FELTCONF_PATH, &kFeltconfUsage},
                             {FELTWIPE_PATH, &kFeltwipeUsage}};

// A season's files, each of which a run that touches anything would change.
const std::vector<std::pair<std::string, std::string>> kSeasonFiles = {
    {"FELT.CFG", "\r\nThe Felt BBS\r\nSam\r\nSysop\r\nbull.ans\r\nbull.asc\r\n2\r\n"},
    {"PLAYERIN.DAT",
     " 1 \r\n12-12-2026\r\n 2 \r\n\"\",\"Ann\",\"12-12-2026\",900\r\n"
     "\"\",\"Bob\",\"12-12-2026\",500\r\n"},
    {"HISCORE.DAT", "\"\",\"Ann\",900\r\n"},
    {"BULL.ASC", "yesterday's plain bulletin\r\n"},
    {"BULL.ANS", "yesterday's colour bulletin\r\n"}};

void write_season(const TempDir& dir) {
  for (const auto& [name, bytes] : kSeasonFiles) write_file(dir.file(name), bytes);
}

void expect_season_untouched(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : kSeasonFiles) {
    names.push_back(name);
    EXPECT_EQ(read_file(dir.file(name)), bytes) << name;
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(directory_names(dir.path()), names);
}

TEST(CommandOptions, OnlyTheWholeTailIsAWord) {
  struct Case {
    const char* tail;
    CommandOption option;
  } cases[] = {
      {"--help", CommandOption::kHelp},       {"/?", CommandOption::kHelp},
      {"--version", CommandOption::kVersion}, {"", CommandOption::kNone},
      {" --help", CommandOption::kNone},      {"--help ", CommandOption::kNone},
      {"--HELP", CommandOption::kNone},       {"-h", CommandOption::kNone},
      {"/? x", CommandOption::kNone},         {"--version felt.cfg", CommandOption::kNone}};
  for (const Case& c : cases) {
    EXPECT_EQ(command_option_of(c.tail), c.option) << '"' << c.tail << '"';
  }
}

TEST(CommandOptions, HelpAndVersionOnStandardOutputTouchNothing) {
  for (const Program& program : kPrograms) {
    std::string name(program.usage->program);
    const std::pair<const char*, std::string> words[] = {
        {"--help", std::string(program.usage->usage)},
        {"/?", std::string(program.usage->usage)},
        {"--version", name + " (Velvet Felt) " FELT_VERSION
                             "\nCopyright (c) 2026 the Velvet Felt developers. MIT licence.\n"}};
    for (const auto& [word, expected] : words) {
      SCOPED_TRACE(name + " " + word);
      TempDir dir;
      write_season(dir);
      CapturedStderr errors;
      RunResult run = run_program_in(dir.path(), program.path, {word});
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.output, expected);
      EXPECT_EQ(errors.text(), "");
      expect_season_untouched(dir);
    }
  }
}

TEST(CommandOptions, HelpNamesTheProgramAndItsManualPage) {
  for (const Program& program : kPrograms) {
    std::string name(program.usage->program);
    std::string usage(program.usage->usage);
    EXPECT_EQ(usage.rfind("Usage: " + name, 0), 0u) << usage;
    EXPECT_NE(usage.find("See " + name + "(1).\n"), std::string::npos) << usage;
  }
}

// feltwipe replaces the game's data files: a stray argument, even a
// misspelt option, must never reach them.
TEST(CommandOptions, FeltwipeWithAnyOtherTailRefusesAndTouchesNothing) {
  const std::vector<std::vector<std::string>> tails = {
      {"x"}, {"-h"}, {"--HELP"}, {"--help", "now"}, {"/?", "/?"}, {"--version "}, {"."}, {" "}};
  for (const std::vector<std::string>& args : tails) {
    SCOPED_TRACE("feltwipe " + args[0] + (args.size() > 1 ? " " + args[1] : ""));
    TempDir dir;
    write_season(dir);
    CapturedStderr errors;
    RunResult run = run_program_in(dir.path(), FELTWIPE_PATH, args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(errors.text(), "feltwipe: takes no arguments; nothing was changed\n" +
                                 std::string(kFeltwipeUsage.usage));
    expect_season_untouched(dir);
  }
}

// The other two programs run as before with any other tail: feltrank takes
// it as the configuration file's path.
TEST(CommandOptions, FeltrankTakesAnyOtherTailAsItsConfiguration) {
  TempDir dir;
  write_season(dir);
  RunResult run = run_program_in(dir.path(), FELTRANK_PATH, {"--help", "x"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output.rfind("\r\nFile not found in module FELTRANK", 0), 0u) << run.output;
}

}  // namespace
}  // namespace felt::testing
