/*
 * Tests the line a failure writes on standard error and the helpers that build it. A body run
 * under `run_program` notes a detail and raises a failure. The run is then expected to end with
 * the failure status. It should write one line, "name: failure text: detail", on standard error
 * only, and clear the detail afterwards. `failure_diagnostic` adds ": detail" only when there is
 * one. `shown_text` writes control bytes as caret pairs, keeps bytes above 127, and cuts at forty
 * characters with "...".
 */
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
  // The body notes its detail before it raises, since `run_program` is what catches the failure
  // and writes the line.
  int status = run_program(program, [] {
    set_failure_detail("PLAYERIN.DAT (no such file in /srv/bbs/felt)");
    raise_failure(kFileNotFound);
  });
  std::string out = report.take();
  EXPECT_EQ(status, kExitFailure);
  EXPECT_EQ(out.find("feltrank"), std::string::npos)
      << "the report on standard output stays as it was";
  // The program's name shows in lower case here. "File not found" is failure 53's table text, and
  // the noted detail follows it.
  EXPECT_EQ(captured.text(),
            "feltrank: File not found: PLAYERIN.DAT (no such file in /srv/bbs/felt)\n");
  // The run clears the detail, so a later failure cannot carry this one's words.
  EXPECT_EQ(failure_detail(), "");
}

TEST(Diagnostic, WithoutADetailTheLineIsTheFailureText) {
  EXPECT_EQ(failure_diagnostic("Overflow", ""), "Overflow");
  EXPECT_EQ(failure_diagnostic("Disk full", "BULL.ANS"), "Disk full: BULL.ANS");
}

// A caret pair counts as two characters against the forty. Thirty-eight characters and an escape
// make exactly forty and are kept, while thirty-nine and an escape would make forty-one.
TEST(Diagnostic, ShownTextShowsControlBytesAsCaretsAndCutsAfterFortyCharacters) {
  const std::string forty(40, 'x');
  std::string twenty_escapes;  // twenty pairs of ^[ fill the forty characters
  for (int i = 0; i < 20; ++i) twenty_escapes += "^[";
  struct Case {
    std::string text;
    std::string shown;
  } cases[] = {
      {"The House", "The House"},
      {"", ""},
      {"Sam\x1b[2J", "Sam^[[2J"},
      {std::string("a\0b", 3), "a^@b"},
      {"\t\r\n\x1f\x7f", "^I^M^J^_^?"},
      {"caf\x82 \xff", "caf\x82 \xff"},  // code page 437 bytes stay
      {forty, forty},
      {forty + "y", forty + "..."},
      // 39 characters leave no room for a pair of two: it is cut whole.
      {forty.substr(1) + "\x1b", forty.substr(1) + "..."},
      {forty.substr(2) + "\x1b", forty.substr(2) + "^["},
      {std::string(20, '\x1b'), twenty_escapes},
      {std::string(21, '\x1b'), twenty_escapes + "..."},
  };
  // The message prints the input as raw bytes, so a failing case shows what went in.
  for (const Case& c : cases) {
    EXPECT_EQ(shown_text(c.text), c.shown) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace felt
