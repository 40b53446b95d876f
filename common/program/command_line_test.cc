/*
 * Checks the kept tail's reading and how arguments join into a tail.
 */
#include "common/program/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace felt {
namespace {

using namespace std::string_literals;

// The "s" literal keeps the byte after the NUL in the tail, so the case shows that reading stops
// at the NUL rather than at the string's end.
TEST(CommandLineText, TakesTheTailFromItsFirstNonBlankUpperCased) {
  struct {
    std::string tail;
    std::string text;
  } cases[] = {
      {" felt.cfg", "FELT.CFG"},
      {"", ""},
      {"    ", ""},
      {"felt.cfg", "FELT.CFG"},
      {"c:\\bbs\\felt.cfg second", "C:\\BBS\\FELT.CFG SECOND"},
      {"a  b  ", "A  B  "},          // inner and trailing blanks stay
      {"\tfelt.cfg", "\tFELT.CFG"},  // only blanks are passed over
      {" \t", "\t"},
      {"abc\rdef", "ABC"},
      {"abc\0def"s, "ABC"},
      {"\r", ""},
      {"`az{@AZ[09", "`AZ{@AZ[09"},        // only a to z change
      {"caf\x82.\x84x", "CAF\x82.\x84X"},  // bytes above 127 pass unchanged
      {"Mixed-Case_01.Cfg", "MIXED-CASE_01.CFG"},
  };
  for (const auto& c : cases) {
    set_command_tail(c.tail);
    Text text = command_line_text();
    EXPECT_EQ(std::string(text.data(), text.size()), c.text) << "tail \"" << c.tail << "\"";
  }
  // The tail is a single global, so it is emptied again here for any test that reads it later.
  set_command_tail("");
}

// Each argument counts even when empty: three arguments with two empty ones give one blank,
// because a blank goes between every pair.
TEST(CommandLineText, ArgumentsStandForTheTailJoinedByBlanks) {
  struct {
    std::vector<const char*> argv;
    std::string tail;
  } cases[] = {
      {{"feltrank"}, ""},
      {{"feltrank", "felt.cfg"}, "felt.cfg"},
      {{"feltrank", "felt.cfg", "second"}, "felt.cfg second"},
      {{"feltrank", "a b", "c"}, "a b c"},
      {{"feltrank", " x "}, " x "},
      {{"feltrank", "", ""}, " "},
  };
  for (const auto& c : cases) {
    std::string tail = command_tail_of(static_cast<int>(c.argv.size()), c.argv.data());
    EXPECT_EQ(tail, c.tail) << c.argv.size() << " arguments";
  }
}

}  // namespace
}  // namespace felt
