// feltconf with standard output redirected: the console passes every byte
// of the dialogue, the bells of refused keys and the text typed before the
// input ended among them.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/test_util.h"

namespace felt::testing {
namespace {

const std::string kPrompt1 = "Name of CFG. File? ";
const std::string kPrompt2 = "Enter DROPFILE path and filename? ";
const std::string kPrompt3 = "BBS Name? ";

// Builds a regex for a failure report: the given text, the module name and an address of two
// four-digit uppercase hex groups joined by a colon, ending in CR LF. It is used with regex_match,
// so nothing may follow the report.
std::string with_report(const std::string& text) {
  return text + " in module FELTCONF at address [0-9A-F]{4}:[0-9A-F]{4}\r\n";
}

TEST(FeltconfRedirectedOutput, RefusedKeysWriteTheBell) {
  struct Case {
    std::string name;
    std::string typed;  // the second answer, before its Enter
    std::string shown;  // what the console gets for it
    std::string stored;
  };
  // The line holds 255 characters, and each key past that is answered with one bell: 256 x's give
  // one bell and 258 y's give three. Ctrl+G, Ctrl+L, Ctrl+^ and Ctrl+_ each ring instead of being
  // typed. After 250 z's, the tab's five blanks fill the line to 255 and the bell refuses the
  // rest; the stored answer loses those trailing blanks.
  const Case cases[] = {
      {"a 256th character", std::string(256, 'x'), std::string(255, 'x') + "\a",
       std::string(255, 'x')},
      {"three more", std::string(258, 'y'), std::string(255, 'y') + "\a\a\a",
       std::string(255, 'y')},
      {"Ctrl+G, Ctrl+L, Ctrl+^ and Ctrl+_",
       "a\x07"
       "b\x0c\x1e\x1f",
       "ab\a\a\a\a", "ab"},
      {"a tab that no longer fits", std::string(250, 'z') + "\t", std::string(250, 'z') + "     \a",
       std::string(250, 'z')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // The leading Enter takes the default name, then comes the case's line and six more Enters,
    // making eight answers in all.
    RunResult run =
        run_program_in(dir.path(), FELTCONF_PATH, {}, "\r" + c.typed + "\r\r\r\r\r\r\r");
    EXPECT_EQ(run.status, 0);
    std::string expected = kPrompt1;
    for (const std::string& part : {std::string("\r\n"), kPrompt2, c.shown, std::string("\r\n"),
                                    kPrompt3, std::string("\r\n")}) {
      expected += part;
    }
    // Only the prefix is compared, because the later prompts follow in the output.
    EXPECT_EQ(run.output.substr(0, expected.size()), expected);
    std::string config = read_file(dir.file("FELT.CFG"));
    // The first line of the file is the second answer, since the file's name is not stored in it.
    EXPECT_EQ(config.substr(0, config.find('\r')), c.stored);
  }
}

TEST(FeltconfRedirectedOutput, InputEndingInsideALineShowsWhatWasTyped) {
  struct Case {
    std::string name;
    std::string input;
    std::string shown;  // before the report
  };
  // In each case the input stops without a closing Enter. Ctrl+] and then c turn "abd" into "abc".
  // For "nothing", the input stops at the second prompt with nothing typed.
  const Case cases[] = {
      {"a word", "\rabc", kPrompt1 + "\r\n" + kPrompt2 + "abc"},
      {"edited",
       "abd\x1d"
       "c",
       kPrompt1 + "abc"},
      {"with a refused key", "ab\x07", kPrompt1 + "ab\a"},
      {"blanks", "  ", kPrompt1 + "  "},
      {"nothing", "\r", kPrompt1 + "\r\n" + kPrompt2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    RunResult run = run_program_in(dir.path(), FELTCONF_PATH, {}, c.input);
    EXPECT_EQ(run.status, 1);
    std::string shown = run.output.substr(0, c.shown.size());
    EXPECT_EQ(shown, c.shown);
    EXPECT_TRUE(std::regex_match(run.output.substr(c.shown.size()),
                                 std::regex("\r\n" + with_report("Input past end of file"))))
        << run.output;
    EXPECT_TRUE(directory_names(dir.path()).empty());
  }
}

// Both runs share one directory. The break output ends right after *Break*, while the ended run
// continues past "abc" and the bell, whose four bytes are the compared length, with its report.
TEST(FeltconfRedirectedOutput, BreakAndEndOfInputShowTheSameText) {
  TempDir dir;
  RunResult broken = run_program_in(dir.path(), FELTCONF_PATH, {}, "abc\x07\x03");
  RunResult ended = run_program_in(dir.path(), FELTCONF_PATH, {}, "abc\x07");
  EXPECT_EQ(broken.output, kPrompt1 + "abc\a*Break*");
  EXPECT_EQ(ended.output.substr(0, kPrompt1.size() + 4), kPrompt1 + "abc\a");
}

}  // namespace
}  // namespace felt::testing
