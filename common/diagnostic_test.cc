/*
 * Runs a program that raises File not found with a detail set. It expects kExitFailure, nothing of
 * the diagnostic on standard output, one line on standard error and the detail forgotten
 * afterwards. It also checks failure_diagnostic with and without a detail.
 */
#include "common/diagnostic.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "common/failures.h"
#include "common/program_frame.h"
#include "tests/test_util.h"

namespace felt {
namespace {

// Standard error redirected to a file for the scope.
class CapturedStderr {
 public:
  // dup keeps the original descriptor 2 for the destructor to put back; dup2 then points
  // descriptor 2 at the temporary file, so a write made straight to the descriptor is caught too.
  CapturedStderr() : file_(std::tmpfile()), saved_(::dup(2)) { ::dup2(::fileno(file_), 2); }
  ~CapturedStderr() {
    ::dup2(saved_, 2);
    ::close(saved_);
    std::fclose(file_);
  }
  std::string text() {
    std::string bytes;
    // The writes left the file position at the end, so reading starts again from the first byte.
    std::rewind(file_);
    for (int c; (c = std::fgetc(file_)) != EOF;) bytes += static_cast<char>(c);
    return bytes;
  }

 private:
  std::FILE* file_;
  int saved_;
};

TEST(Diagnostic, AFailureAddsOneLineOnStandardErrorWithItsDetail) {
  const ProgramInfo program{"FELTRANK", 0x1F2A, false};
  CapturedStderr captured;
  testing::CapturedStdout report;
  int status = run_program(program, [] {
    set_failure_detail("PLAYERIN.DAT (no such file in /srv/bbs/felt)");
    raise_failure(kFileNotFound);
  });
  std::string out = report.take();
  EXPECT_EQ(status, kExitFailure);
  EXPECT_EQ(out.find("feltrank"), std::string::npos)
      << "the report on standard output stays as it was";
  // The program is given as "FELTRANK", but the expected line begins with "feltrank".
  EXPECT_EQ(captured.text(),
            "feltrank: File not found: PLAYERIN.DAT (no such file in /srv/bbs/felt)\n");
  // Ending the program is expected to clear the detail, so it is empty here.
  EXPECT_EQ(failure_detail(), "");
}

TEST(Diagnostic, WithoutADetailTheLineIsTheFailureText) {
  EXPECT_EQ(failure_diagnostic("Overflow", ""), "Overflow");
  EXPECT_EQ(failure_diagnostic("Disk full", "BULL.ANS"), "Disk full: BULL.ANS");
}

}  // namespace
}  // namespace felt
