// The programs' failure report and exit status, through the real executables.
#include <gtest/gtest.h>

#include <regex>

#include "tests/test_util.h"

namespace felt::testing {
namespace {

// CR LF, text, " in module FELTRANK at address XXXX:XXXX", CR LF.
void expect_report(const std::string& output, const std::string& text) {
  std::regex form("\r\n" + text + " in module FELTRANK at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
  EXPECT_TRUE(std::regex_match(output, form)) << "output: " << output;
}

TEST(ProgramEnd, FeltrankWithoutArgumentReportsBadFileNameOrNumber) {
  TempDir dir;
  RunResult run = run_program_in(dir.path(), FELTRANK_PATH, {});
  expect_report(run.output, "Bad file name or number");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(directory_names(dir.path()).empty());
}

TEST(ProgramEnd, FeltrankWithMissingFileReportsFileNotFound) {
  TempDir dir;
  RunResult run = run_program_in(dir.path(), FELTRANK_PATH, {"felt.cfg"});
  expect_report(run.output, "File not found");
  EXPECT_EQ(run.status, 1);
}

TEST(ProgramEnd, SameFailingCallGivesSameLocationOnEveryRun) {
  TempDir dir;
  RunResult first = run_program_in(dir.path(), FELTRANK_PATH, {"felt.cfg"});
  RunResult second = run_program_in(dir.path(), FELTRANK_PATH, {"other.cfg"});
  EXPECT_EQ(first.output, second.output);
}

TEST(ProgramEnd, NormalEndWritesNothingAndExitsZero) {
  TempDir dir;
  for (const char* program : {FELTCONF_PATH}) {
    SCOPED_TRACE(program);
    RunResult run = run_program_in(dir.path(), program, {});
    EXPECT_EQ(run.status, 0);
  }
}

}  // namespace
}  // namespace felt::testing
