#include "common/failures/diagnostic.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "common/failures/failures.h"
#include "common/program/program_frame.h"
#include "tests/test_util.h"

namespace felt {
namespace {

TEST(Diagnostic, AFailureAddsOneLineOnStandardErrorWithItsDetail) {
  const ProgramInfo program{"FELTRANK", 0x1F2A, false};
  testing::CapturedStderr captured;
  testing::CapturedStdout report;
  int status = run_program(program, [] {
    set_failure_detail("PLAYERIN.DAT (no such file in /srv/bbs/felt)");
    raise_failure(kFileNotFound);
  });
  std::string out = report.take();
  EXPECT_EQ(status, kExitFailure);
  EXPECT_EQ(out.find("feltrank"), std::string::npos)
      << "the report on standard output stays as it was";
  EXPECT_EQ(captured.text(),
            "feltrank: File not found: PLAYERIN.DAT (no such file in /srv/bbs/felt)\n");
  EXPECT_EQ(failure_detail(), "");
}

TEST(Diagnostic, WithoutADetailTheLineIsTheFailureText) {
  EXPECT_EQ(failure_diagnostic("Overflow", ""), "Overflow");
  EXPECT_EQ(failure_diagnostic("Disk full", "BULL.ANS"), "Disk full: BULL.ANS");
}

}  // namespace
}  // namespace felt
