// feltconf driven by a script: standard input and output redirected.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "tests/test_util.h"

namespace felt::testing {
namespace {

// Prompts in the order asked; the answer to question i follows kPrompts[i].
const std::string kPrompts[8] = {
    "Name of CFG. File? ",
    "Enter DROPFILE path and filename? ",
    "BBS Name? ",
    "Sysop First Name? ",
    "Sysop Last Name? ",
    "Path & Filename for Ansi Bulletin? ",
    "Path & Filename for Asci Bulletin? ",
    "Challenges/Day (2 or 3 rec.)? ",
};

// What the console shows when every question is answered at once: each
// prompt, the line as it stood at Enter, a line end.
std::string transcript(const std::vector<std::string>& typed) {
  std::string out;
  // typed holds at most eight entries, one per question.
  for (std::size_t i = 0; i < typed.size(); ++i) out += kPrompts[i] + typed[i] + "\r\n";
  return out;
}

struct ScriptCase {
  std::string name;
  std::string input;
  // The name as the answer gave it, upper-cased: "door.cfg" becomes DOOR.CFG, and an empty first
  // answer gives FELT.CFG.
  std::string config_name;  // on disk
  // The seven answers after the file name, each ending in CR LF.
  std::string config;       // its bytes
};

TEST(FeltconfRedirected, AnswersBecomeTheConfigurationFile) {
  // Empty bulletin answers become bull.ans and bull.asc. Blanks are trimmed outside quotes and
  // kept inside them, and quotes are dropped only when they enclose the whole answer. CR LF counts
  // as one Enter, a tab expands to blanks up to column 8, Ctrl+] before c turns "abd" into "abc",
  // and Ctrl+U erases "junk".
  const ScriptCase cases[] = {
      {"Enter everywhere", "\r\r\r\r\r\r\r\r", "FELT.CFG",
       "\r\n\r\n\r\n\r\nbull.ans\r\nbull.asc\r\n\r\n"},
      {"every answer",
       "door.cfg\rDORINFO1.DEF\rVelvet BBS\rAnn\rSmith\rc:\\bbs\\top.ans\rtop.asc\r3\r", "DOOR.CFG",
       "DORINFO1.DEF\r\nVelvet BBS\r\nAnn\r\nSmith\r\nc:\\bbs\\top.ans\r\ntop.asc\r\n3\r\n"},
      {"blanks around an answer", "\r\r   BBS   \r\r\r\r\r\r", "FELT.CFG",
       "\r\nBBS\r\n\r\n\r\nbull.ans\r\nbull.asc\r\n\r\n"},
      {"a quoted answer keeps its comma", "\r\r\"Velvet, Inc.\"\r\r\r\r\r\r", "FELT.CFG",
       "\r\n\"Velvet, Inc.\"\r\n\r\n\r\nbull.ans\r\nbull.asc\r\n\r\n"},
      {"quoted blanks stay", "\r\r\"  x  \"  \r\r\r\r\r\r", "FELT.CFG",
       "\r\n  x  \r\n\r\n\r\nbull.ans\r\nbull.asc\r\n\r\n"},
      {"an answer with a quote inside", "\r\rsay \"hi\"\r\r\r\r\r\r", "FELT.CFG",
       "\r\nsay \"hi\"\r\n\r\n\r\nbull.ans\r\nbull.asc\r\n\r\n"},
      {"line feeds and tabs", "\r\n\r\na\tb\r\n\r\n\r\n\r\n\r\n\r\n", "FELT.CFG",
       "\r\na       b\r\n\r\n\r\nbull.ans\r\nbull.asc\r\n\r\n"},
      {"editing keys as control bytes",
       "\r\rabd\x1d"
       "c\r\rjunk\x15"
       "Ann\r\r\r\r\r",
       "FELT.CFG", "\r\nabc\r\n\r\nAnn\r\nbull.ans\r\nbull.asc\r\n\r\n"},
      {"code page bytes pass unchanged", "\r\rcaf\x82\r\r\r\r\r\r", "FELT.CFG",
       "\r\ncaf\x82\r\n\r\n\r\nbull.ans\r\nbull.asc\r\n\r\n"},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    RunResult run = run_program_in(dir.path(), FELTCONF_PATH, {}, c.input);
    EXPECT_EQ(run.status, 0) << run.output;
    // Exactly one file is left in the fresh directory, so no temporary or extra file remains.
    EXPECT_EQ(directory_names(dir.path()), std::vector<std::string>{c.config_name});
    EXPECT_EQ(read_file(dir.file(c.config_name)), c.config);
  }
}

// The console echoes each line as it stood at Enter, blanks included ("  BBS  "), though the file
// stores it trimmed. "BBS," is refused with a blank line and "Redo from start", and the question
// is asked again.
TEST(FeltconfRedirected, ConsoleShowsPromptsAndLinesAsTyped) {
  TempDir dir;
  RunResult run = run_program_in(dir.path(), FELTCONF_PATH, {},
                                 "\r\rBBS,\r  BBS  \r\r\r\r\rabd\x1d"
                                 "c\r");
  EXPECT_EQ(run.status, 0);
  std::string expected = kPrompts[0] + "\r\n" + kPrompts[1] + "\r\n" + kPrompts[2] +
                         "BBS,\r\n\r\nRedo from start\r\n" + kPrompts[2] + "  BBS  \r\n" +
                         kPrompts[3] + "\r\n" + kPrompts[4] + "\r\n" + kPrompts[5] + "\r\n" +
                         kPrompts[6] + "\r\n" + kPrompts[7] + "abc\r\n";
  EXPECT_EQ(run.output, expected);
  EXPECT_EQ(read_file(dir.file("FELT.CFG")), "\r\nBBS\r\n\r\n\r\nbull.ans\r\nbull.asc\r\nabc\r\n");
}

TEST(FeltconfRedirected, RefusedAnswersAreAskedAgain) {
  // A comma outside quotes, and something after a closing quote.
  TempDir dir;
  // "a,b" and "\"a\"b" are refused. "\"ok\"  " is accepted, and its file is named OK: the quotes
  // are dropped, the name is upper-cased and no extension is added. Eight Enters follow it.
  RunResult run =
      run_program_in(dir.path(), FELTCONF_PATH, {}, "a,b\r\"a\"b\r\"ok\"  \r\r\r\r\r\r\r\r");
  EXPECT_EQ(run.status, 0);
  std::string redo = "\r\nRedo from start\r\n";
  std::string expected = kPrompts[0] + "a,b\r\n" + redo + kPrompts[0] + "\"a\"b\r\n" + redo +
                         kPrompts[0] + "\"ok\"  \r\n" + kPrompts[1];
  EXPECT_EQ(run.output.substr(0, expected.size()), expected);
  EXPECT_EQ(directory_names(dir.path()), std::vector<std::string>{"OK"});
}

TEST(FeltconfRedirected, AnswerNamingAnotherDirectory) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("conf"));
  // The backslash in the answer acts as a directory separator, so the file is created in conf,
  // upper-cased.
  RunResult run = run_program_in(dir.path(), FELTCONF_PATH, {}, "conf\\door.cfg\r\r\r\r\r\r\r\r");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(directory_names(dir.file("conf")), std::vector<std::string>{"DOOR.CFG"});
  EXPECT_EQ(read_file(dir.file("conf/DOOR.CFG")), "\r\n\r\n\r\n\r\nbull.ans\r\nbull.asc\r\n\r\n");
}

TEST(FeltconfRedirected, ExistingFileIsReplacedWhole) {
  TempDir dir;
  write_file(dir.file("FELT.CFG"), std::string(2000, 'x'));
  // The old 2000-byte file is truncated, not overwritten in place, so none of its x's remain.
  RunResult run = run_program_in(dir.path(), FELTCONF_PATH, {}, "felt.cfg\r\r\r\r\r\r\r3\r");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(read_file(dir.file("FELT.CFG")), "\r\n\r\n\r\n\r\nbull.ans\r\nbull.asc\r\n3\r\n");
}

void expect_failure_report(const std::string& output, const std::string& text) {
  // The $ ties the report to the very end of the output.
  std::regex report("\r\n" + text + " in module FELTCONF at address [0-9A-F]{4}:[0-9A-F]{4}\r\n$");
  EXPECT_TRUE(std::regex_search(output, report)) << "output: " << output;
}

TEST(FeltconfRedirected, InputEndingEarlyWritesNothing) {
  // Each input stops short: nothing at all, a first answer with no Enter, seven Enters and no
  // eighth, or seven Enters followed by an unterminated "3".
  const std::string inputs[] = {"", "felt.cfg", "\r\r\r\r\r\r\r", "\r\r\r\r\r\r\r3"};
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    TempDir dir;
    write_file(dir.file("FELT.CFG"), "old\r\n");
    RunResult run = run_program_in(dir.path(), FELTCONF_PATH, {}, input);
    EXPECT_EQ(run.status, 1);
    expect_failure_report(run.output, "Input past end of file");
    EXPECT_EQ(read_file(dir.file("FELT.CFG")), "old\r\n");
    EXPECT_EQ(directory_names(dir.path()), std::vector<std::string>{"FELT.CFG"});
  }
}

TEST(FeltconfRedirected, SameQuestionFailsAtTheSameLocation) {
  TempDir dir;
  RunResult first = run_program_in(dir.path(), FELTCONF_PATH, {}, "\r\r");
  RunResult again = run_program_in(dir.path(), FELTCONF_PATH, {}, "x\ry\r");
  RunResult later = run_program_in(dir.path(), FELTCONF_PATH, {}, "\r\r\r");
  // The last eleven characters are the address, four hex digits, a colon and four more, followed
  // by CR LF. Two answers in both first and again fail at the third question, while later fails at
  // the fourth, so its address differs.
  auto location = [](const std::string& output) { return output.substr(output.size() - 11); };
  EXPECT_EQ(location(first.output), location(again.output));
  EXPECT_NE(location(first.output), location(later.output));
}

TEST(FeltconfRedirected, BreakByteEndsTheDialogue) {
  TempDir dir;
  write_file(dir.file("FELT.CFG"), "old\r\n");
  // Ctrl+C in the input ends the run at once with status 130, and the bytes after it are never
  // read.
  RunResult run = run_program_in(dir.path(), FELTCONF_PATH, {},
                                 "new.cfg\rabc\x03"
                                 "def\r\r\r\r\r\r\r");
  EXPECT_EQ(run.status, 130);
  // Output stops at *Break*, with no line end or report after it.
  EXPECT_EQ(run.output, kPrompts[0] + "new.cfg\r\n" + kPrompts[1] + "abc*Break*");
  EXPECT_EQ(directory_names(dir.path()), std::vector<std::string>{"FELT.CFG"});
  EXPECT_EQ(read_file(dir.file("FELT.CFG")), "old\r\n");
}

TEST(FeltconfRedirected, FileThatCannotBeOpenedFailsAfterTheLastAnswer) {
  TempDir dir;
  RunResult run = run_program_in(dir.path(), FELTCONF_PATH, {}, "nodir\\x.cfg\r\r\r\r\r\r\r\r");
  EXPECT_EQ(run.status, 1);
  // The file is opened only after the eighth answer. The last answer's line end and the report's
  // leading CR LF leave an empty row before "Path", so the transcript is compared without its
  // final CR LF.
  EXPECT_EQ(run.output.substr(0, run.output.find("\r\n\r\nPath")),
            transcript({"nodir\\x.cfg", "", "", "", "", "", "", ""})
                .substr(0, transcript({"nodir\\x.cfg", "", "", "", "", "", "", ""}).size() - 2));
  expect_failure_report(run.output, "Path not found");
  EXPECT_TRUE(directory_names(dir.path()).empty());
}

}  // namespace
}  // namespace felt::testing
