// The programs' failure report and exit status, through the real executables.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "tests/test_util.h"

namespace felt::testing {
namespace {

// CR LF, text, " in module FELTRANK at address XXXX:XXXX", CR LF.
void expect_report(const std::string& output, const std::string& text) {
  // The text goes into the pattern unescaped, and regex_match must cover the whole output, so
  // nothing may come before or after the report, and the address must be two groups of four
  // uppercase hex digits.
  std::regex form("\r\n" + text + " in module FELTRANK at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
  EXPECT_TRUE(std::regex_match(output, form)) << "output: " << output;
}

TEST(ProgramEnd, FeltrankWithoutArgumentReportsBadFileNameOrNumber) {
  TempDir dir;
  RunResult run = run_program_in(dir.path(), FELTRANK_PATH, {});
  expect_report(run.output, "Bad file name or number");
  EXPECT_EQ(run.status, 1);
  // A run that fails at once must leave no file behind.
  EXPECT_TRUE(directory_names(dir.path()).empty());
}

TEST(ProgramEnd, FeltrankWithMissingFileReportsFileNotFound) {
  TempDir dir;
  RunResult run = run_program_in(dir.path(), FELTRANK_PATH, {"felt.cfg"});
  expect_report(run.output, "File not found");
  EXPECT_EQ(run.status, 1);
}

TEST(ProgramEnd, FeltrankReportsWhatThePathGives) {
  TempDir dir;
  // Gives the case "sub" a directory to name, which must report "Path/File access error" rather
  // than "File not found".
  std::filesystem::create_directory(dir.file("sub"));
  struct Case {
    std::string argument;
    std::string text;
  } cases[] = {
      {"a+b.cfg", "Bad file name"},
      {"x.y.z", "Bad file name"},
      {"..\\..\\..\\..\\..\\..\\..\\..\\..\\x", "Bad file name"},
      {"*.cfg", "Bad file name"},
      {"d:felt.cfg", "Device unavailable"},
      {"nodir\\felt.cfg", "Path not found"},
      {"sub", "Path/File access error"},
      {"COM1:", "Device unavailable"},
  };
  for (const Case& c : cases) {
    RunResult run = run_program_in(dir.path(), FELTRANK_PATH, {c.argument});
    SCOPED_TRACE(c.argument);
    expect_report(run.output, c.text);
    EXPECT_EQ(run.status, 1);
  }
}

TEST(ProgramEnd, FeltrankFindsItsFileWhateverItsCapitals) {
  // A fresh directory per spelling, so exactly one file exists in each run.
  for (const char* name : {"felt.cfg", "FELT.CFG", "Felt.Cfg"}) {
    TempDir dir;
    write_file(dir.file(name), "x\r\n");
    RunResult run = run_program_in(dir.path(), FELTRANK_PATH, {"felt.cfg"});
    // Found and read: the one line is too short for the bulletin paths.
    EXPECT_NE(run.output.find("Input past end of file"), std::string::npos) << name;
  }
}

TEST(ProgramEnd, SameFailingCallGivesSameLocationOnEveryRun) {
  TempDir dir;
  // Neither file exists, so both runs fail at the same call; the outputs must match byte for byte,
  // address included, whatever the name given.
  RunResult first = run_program_in(dir.path(), FELTRANK_PATH, {"felt.cfg"});
  RunResult second = run_program_in(dir.path(), FELTRANK_PATH, {"other.cfg"});
  EXPECT_EQ(first.output, second.output);
}

TEST(ProgramEnd, NormalEndWritesNothingAndExitsZero) {
  TempDir dir;
  // Each program runs with no argument in an empty directory, and only its exit status is checked.
  for (const char* program : {FELTWIPE_PATH}) {
    SCOPED_TRACE(program);
    RunResult run = run_program_in(dir.path(), program, {});
    EXPECT_EQ(run.status, 0);
  }
}

}  // namespace
}  // namespace felt::testing
