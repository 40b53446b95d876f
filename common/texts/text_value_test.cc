/*
 * Checks take_text_value against tables of cases. The first test compares each run's value, what
 * follows it and that position, over blanks, tabs, quotes and a start past the beginning. The
 * second test holds the value to the 32,767-byte limit. Adding a case means adding a row.
 */
#include "common/texts/text_value.h"

#include <gtest/gtest.h>

#include <string>

#include "common/failures/failures.h"
#include "tests/test_util.h"

namespace felt {
namespace {

// Turns a Next into a word for the failure message; the final "?" answers any value outside the
// three enumerators.
const char* next_name(TextValue::Next next) {
  switch (next) {
    case TextValue::Next::kComma:
      return "comma";
    case TextValue::Next::kEnd:
      return "end";
    case TextValue::Next::kOther:
      return "other";
  }
  return "?";
}

TEST(TextValue, TakesOneValueAndReportsWhatFollows) {
  using Next = TextValue::Next;
  // One row per case: start is where reading begins, so rows starting at 3 take the field after a
  // comma; where is the index of the next character, for example 8 for "\"abc\" \t\n,x", since the
  // closing quote at 4 is followed by a blank, a tab and a line feed before the comma.
  struct {
    std::string run;
    std::size_t start;
    std::string value;
    Next next;
    std::size_t where;
  } cases[] = {
      {"", 0, "", Next::kEnd, 0},
      {"abc", 0, "abc", Next::kEnd, 3},
      {"  abc  ,x", 0, "abc", Next::kComma, 7},
      {" \t\n abc", 0, "abc", Next::kEnd, 7},
      {"a b  c", 0, "a b  c", Next::kEnd, 6},
      {"abc \t ", 0, "abc \t", Next::kEnd, 6},  // trailing blanks go, tabs stay
      {"abc\t", 0, "abc\t", Next::kEnd, 4},
      {",abc", 0, "", Next::kComma, 0},
      {"   ,", 0, "", Next::kComma, 3},
      {"a\"b\"", 0, "a\"b\"", Next::kEnd, 4},  // a quote not first is ordinary
      {"\"a, b\"  ", 0, "a, b", Next::kEnd, 8},
      {"\"  ab  \"", 0, "  ab  ", Next::kEnd, 8},
      {"\"\"", 0, "", Next::kEnd, 2},
      {"\"abc\"def", 0, "abc", Next::kOther, 5},
      {"\"abc\" \t\n,x", 0, "abc", Next::kComma, 8},
      {"\"abc\"  x", 0, "abc", Next::kOther, 7},
      {"\"abc", 0, "abc", Next::kEnd, 4},  // no closing quote: up to the end
      {"\"a\r\nb\"", 0, "a\r\nb", Next::kEnd, 6},
      {"\t\t\"ab\" ", 0, "ab", Next::kEnd, 7},
      {"ab,cd", 3, "cd", Next::kEnd, 5},
      {"ab, \"c,d\" ", 3, "c,d", Next::kEnd, 10},
      {"ab,", 3, "", Next::kEnd, 3},
  };
  for (const auto& c : cases) {
    TextValue got = take_text_value(c.run, c.start);
    // Copied into a std::string so that it compares with the expected value and streams into the
    // message.
    std::string value(got.value.data(), got.value.size());
    EXPECT_TRUE(value == c.value && got.next == c.next && got.where == c.where)
        << "run [" << c.run << "] from " << c.start << ": expected [" << c.value << "] "
        << next_name(c.next) << " at " << c.where << ", got [" << value << "] "
        << next_name(got.next) << " at " << got.where;
  }
}

// The value, not the run, is held to the longest text: blanks around it and
// the double quotes do not count.
TEST(TextValue, ValueLongerThanTheLongestTextIsOutOfStringSpace) {
  // Exactly the limit: a value of this size passes, and one more byte fails.
  const std::string longest(32767, 'v');
  struct {
    const char* what;
    std::string run;
    int failure;
  } cases[] = {
      {"longest, bare", longest, 0},
      {"longest, with blanks around", "   " + longest + "    ", 0},
      {"longest, quoted", "\"" + longest + "\"", 0},
      {"one more, bare", longest + "v", kOutOfStringSpace},
      {"one more, quoted without a closing quote", "\"" + longest + "v", kOutOfStringSpace},
      {"one more, tabs kept at its end", longest + "\t", kOutOfStringSpace},
  };
  for (const auto& c : cases) {
    // failure_of gives the number raised, 0 when none; the tab case fails because a kept trailing
    // tab makes the value 32,768 bytes.
    EXPECT_EQ(testing::failure_of([&] { take_text_value(c.run); }), c.failure) << c.what;
  }
}

}  // namespace
}  // namespace felt
