// Short texts near the plain numbers that a player file holds ("1000",
// "-500", "123.4"), through scan_single, against a reading built here from
// the rules with the C library's correctly rounded strtod: the plain form
// and every text that just misses it (a blank, an exponent, a suffix, a
// second sign or point) must read alike, bit for bit and end for end.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

#include "common/failures/failures.h"
#include "common/numbers/number_scan.h"
#include "tests/test_util.h"

namespace felt {
namespace {

struct Reading {
  int failure = 0;
  std::uint32_t bits = 0;
  std::size_t end = 0;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The reading of a text of digits, points, signs, the letter E, blanks and
// percent signs, from the rules: blanks skipped before and inside the
// number, an optional sign, digits with at most one point, an optional
// exponent, then a percent sign that only a 16-bit integer written with
// digits alone admits. The value: the first 18 significant digits, the
// nearest double, the nearest single; +0 without a significant digit.
Reading reference_reading(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::string digits;
  bool point = false;
  std::size_t digits_before_point = 0;
  for (; i < text.size(); ++i) {
    if (is_digit(text[i])) {
      digits += text[i];
    } else if (text[i] == '.' && !point) {
      point = true;
      digits_before_point = digits.size();
    } else if (text[i] != ' ') {
      break;
    }
  }
  bool exponent_letter = false;
  long exponent = 0;
  if (i < text.size() && text[i] == 'E') {
    exponent_letter = true;
    ++i;
    while (i < text.size() && text[i] == ' ') ++i;
    bool exponent_negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      exponent_negative = text[i++] == '-';
    }
    for (; i < text.size(); ++i) {
      if (is_digit(text[i])) {
        exponent = std::min(exponent * 10 + (text[i] - '0'), 32767L);
      } else if (text[i] != ' ') {
        break;
      }
    }
    if (exponent_negative) exponent = -exponent;
  }
  Reading reading;
  const std::size_t first = digits.find_first_not_of('0');
  if (first != std::string::npos) {
    std::string kept = digits;
    for (std::size_t k = first + 18; k < kept.size(); ++k) kept[k] = '0';
    const long places = point ? static_cast<long>(digits.size() - digits_before_point) : 0;
    const std::string written = kept + "e" + std::to_string(exponent - places);
    const float narrow = static_cast<float>(std::strtod(written.c_str(), nullptr));
    if (std::isinf(narrow)) return {kOverflow, 0, 0};
    reading.bits = std::bit_cast<std::uint32_t>(negative ? -narrow : narrow);
  }
  if (i < text.size() && text[i] == '%') {
    const bool integer = !digits.empty() && !point && !exponent_letter;
    const long long magnitude = integer && digits.size() <= 11 ? std::stoll(digits) : 1LL << 40;
    const long long value = negative ? -magnitude : magnitude;
    if (!integer || value < -32768 || value > 32767) return {kTypeMismatch, 0, 0};
    ++i;
  }
  reading.end = i;
  return reading;
}

void expect_reading(std::string_view text) {
  const Reading expected = reference_reading(text);
  Reading actual;
  actual.failure = testing::failure_of([&] {
    const ScanResult result = scan_single(text);
    actual.bits = std::bit_cast<std::uint32_t>(result.value);
    actual.end = result.end;
  });
  ASSERT_EQ(actual.failure, expected.failure) << "\"" << text << "\"";
  if (expected.failure != 0) return;
  ASSERT_EQ(actual.bits, expected.bits)
      << "\"" << text << "\": expected " << std::hex << expected.bits << ", got " << actual.bits;
  ASSERT_EQ(actual.end, expected.end) << "\"" << text << "\"";
}

// Every text of up to five characters from digits, point, signs, an
// exponent letter, a blank and a suffix: the plain form's border on all
// sides.
TEST(NumberScanPlain, EveryShortTextOfTheNumberCharacters) {
  constexpr std::string_view kAlphabet = "0159.-+E %";
  std::string text;
  const auto all_of_length = [&](auto& self, std::size_t length) -> void {
    if (text.size() == length) {
      expect_reading(text);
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

// Seven to ten digits, with a point anywhere or none and either sign: the
// longest plain numbers, the shortest too long for the plain form, and
// those whose digits no longer make a single exactly (from 16777217 on).
TEST(NumberScanPlain, LongestPlainNumbers) {
  std::mt19937 random(2026);
  std::uniform_int_distribution<int> digit(0, 9);
  for (int round = 0; round < 20000; ++round) {
    for (std::size_t digits : {7u, 8u, 9u, 10u}) {
      std::string text;
      for (std::size_t i = 0; i < digits; ++i) text += static_cast<char>('0' + digit(random));
      const std::size_t point = static_cast<std::size_t>(round) % (digits + 2);
      if (point <= digits) text.insert(point, ".");
      if (round % 3 == 1) text.insert(0, "-");
      if (round % 3 == 2) text.insert(0, "+");
      expect_reading(text);
    }
  }
  for (std::string_view text :
       {"9999999", "-9999999", "0000000", ".0000001", "1677721.6", "0.0", "-0", "16777217",
        "-16777219", "99999995", "999999999", "1234567.89", "-.00000001", "000000000"}) {
    expect_reading(text);
  }
}

}  // namespace
}  // namespace felt
