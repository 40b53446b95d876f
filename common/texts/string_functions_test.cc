/*
 * Checks the string functions at zero, at their limits and past them. Results are compared as
 * std::string, and each refused call is run through failure_of with its failure number checked
 * against the expected one.
 */
#include "common/texts/string_functions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/failures/failures.h"
#include "tests/test_util.h"

namespace felt {
namespace {

using testing::failure_of;

// Copies by data and size, so a text holding a zero byte keeps it.
std::string str(const Text& text) { return std::string(text.data(), text.size()); }

TEST(StringFunctions, ResultsAtZeroAndAtTheLimits) {
  EXPECT_EQ(str(blank_string(0)), "");
  EXPECT_EQ(str(blank_string(3)), "   ");
  EXPECT_EQ(str(left_part("abcde", 0)), "");
  EXPECT_EQ(str(left_part("abcde", 22)), "abcde");
  EXPECT_EQ(str(left_part("abcdefghijklmnopqrstuvwxyz", 22)), "abcdefghijklmnopqrstuv");
  EXPECT_EQ(str(char_string(27)), "\x1b");
  // A one-byte string holding zero; the literal "" would be empty.
  EXPECT_EQ(str(char_string(0)), std::string(1, '\0'));
  EXPECT_EQ(str(char_string(255)), "\xff");
  EXPECT_EQ(text_length(""), 0);
  EXPECT_EQ(text_length(std::string(32767, 'x')), 32767);
  // 32766 + 1 bytes, the longest concat allowed.
  EXPECT_EQ(str(concat(std::string(32766, 'a'), "b")).size(), 32767u);
  // Only ASCII letters change here; bytes 0x82 and 0xE9 stay as they were.
  EXPECT_EQ(str(upper_case("-=-= Velvet \x82t\xe9 =-=-")), "-=-= VELVET \x82T\xe9 =-=-");
}

TEST(StringFunctions, NumberStringIsTheNumberTextWithoutTheTrailingBlank) {
  EXPECT_EQ(str(number_string(1000.0f)), " 1000");
  EXPECT_EQ(str(number_string(-250.0f)), "-250");
  EXPECT_EQ(str(number_string(0.5f)), " .5");
}

TEST(StringFunctions, Failures) {
  struct Case {
    const char* what;
    std::function<void()> call;
    int failure;
  } cases[] = {
      {"blank_string(-1)", [] { blank_string(-1); }, kIllegalFunctionCall},
      {"left_part(x, -1)", [] { left_part("x", -1); }, kIllegalFunctionCall},
      {"char_string(256)", [] { char_string(256); }, kIllegalFunctionCall},
      {"char_string(-1)", [] { char_string(-1); }, kIllegalFunctionCall},
      {"concat over 32767", [] { concat(std::string(32767, 'a'), "b"); }, kIllegalFunctionCall},
      {"text_length over 32767", [] { text_length(std::string(32768, 'a')); }, kOverflow},
  };
  for (const Case& c : cases) {
    // The case name is printed with a mismatch, so it shows which call failed.
    EXPECT_EQ(failure_of(c.call), c.failure) << c.what;
  }
}

}  // namespace
}  // namespace felt
