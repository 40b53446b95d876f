#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "common/failures/failures.h"
#include "common/numbers/number_scan.h"
#include "tests/test_util.h"

namespace felt {
namespace {

// The shortcut for plain short numbers gives, bit for bit and end for end,
// what the long way gives, failures included.
void expect_same(std::string_view text) {
  ScanResult shortcut{};
  ScanResult long_way{};
  const int shortcut_failure = testing::failure_of([&] { shortcut = scan_single(text); });
  const int long_way_failure =
      testing::failure_of([&] { long_way = detail::scan_single_long_way(text); });
  ASSERT_EQ(shortcut_failure, long_way_failure) << "\"" << text << "\"";
  ASSERT_EQ(std::bit_cast<std::uint32_t>(shortcut.value),
            std::bit_cast<std::uint32_t>(long_way.value))
      << "\"" << text << "\"";
  ASSERT_EQ(shortcut.end, long_way.end) << "\"" << text << "\"";
}

// Every text of up to five characters from digits, point, signs, an
// exponent letter, a blank and a suffix: the shortcut's border on all sides.
TEST(NumberScanShortcut, EveryShortTextOfTheNumberCharacters) {
  constexpr std::string_view kAlphabet = "0159.-+E %";
  std::string text;
  const auto all_of_length = [&](auto& self, std::size_t length) -> void {
    if (text.size() == length) {
      expect_same(text);
      return;
    }
    for (char c : kAlphabet) {
      text.push_back(c);
      self(self, length);
      text.pop_back();
    }
  };
  for (std::size_t length = 0; length <= 5; ++length) all_of_length(all_of_length, length);
}

// Seven and eight digits, with a point anywhere or none and either sign:
// the longest the shortcut takes and the shortest it leaves.
TEST(NumberScanShortcut, LongestPlainNumbers) {
  std::mt19937 random(2026);
  std::uniform_int_distribution<int> digit(0, 9);
  for (int round = 0; round < 20000; ++round) {
    for (std::size_t digits : {7u, 8u}) {
      std::string text;
      for (std::size_t i = 0; i < digits; ++i) text += static_cast<char>('0' + digit(random));
      const std::size_t point = static_cast<std::size_t>(round) % (digits + 2);
      if (point <= digits) text.insert(point, ".");
      if (round % 3 == 1) text.insert(0, "-");
      if (round % 3 == 2) text.insert(0, "+");
      expect_same(text);
    }
  }
  for (std::string_view text :
       {"9999999", "-9999999", "0000000", ".0000001", "1677721.6", "0.0", "-0"}) {
    expect_same(text);
  }
}

}  // namespace
}  // namespace felt
