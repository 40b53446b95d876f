#include "common/numbers/number_scan.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>

#include "common/failures/failures.h"

namespace felt {
namespace {

struct ScanCase {
  std::string text;
  float value;
  std::size_t end;
};

std::string shown(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Compares bit patterns, so that -0 and +0 differ.
void expect_scans(std::initializer_list<ScanCase> cases) {
  for (const ScanCase& c : cases) {
    ScanResult result{};
    try {
      result = scan_single(c.text);
    } catch (const Failure& failure) {
      ADD_FAILURE() << shown(c.text) << ": failed with " << failure.number;
      continue;
    }
    EXPECT_EQ(std::bit_cast<std::uint32_t>(result.value), std::bit_cast<std::uint32_t>(c.value))
        << shown(c.text) << ": expected " << static_cast<double>(c.value) << ", got "
        << static_cast<double>(result.value);
    EXPECT_EQ(result.end, c.end) << shown(c.text) << ": end";
  }
}

void expect_failures(int number, std::initializer_list<std::string> texts) {
  for (const std::string& text : texts) {
    try {
      const ScanResult result = scan_single(text);
      ADD_FAILURE() << shown(text) << ": expected failure " << number << ", got "
                    << static_cast<double>(result.value);
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.number, number) << shown(text);
    }
  }
}

float bits(std::uint32_t pattern) { return std::bit_cast<float>(pattern); }

constexpr float kLargest = std::numeric_limits<float>::max();
constexpr float kSmallest = std::numeric_limits<float>::denorm_min();

TEST(ScanSingle, WorkedExamples) {
  expect_scans({
      {"12-10-2024", 12.0f, 2},
      {"1000", 1000.0f, 4},
      {" 1000 ", 1000.0f, 6},
      {"7.5", 7.5f, 3},
      {".5", 0.5f, 2},
      {"-3", -3.0f, 2},
      {"1E3", 1000.0f, 3},
      {"1e3", 1000.0f, 3},
      {"1D3", 1000.0f, 3},
      {"1.234568E+07", 12345680.0f, 12},
      {"12345675", 12345675.0f, 8},
      {"16777217", 16777216.0f, 8},
      {"99999995", 99999992.0f, 8},
      {"16777217.0000000001", 16777216.0f, 19},
      {"0.1", 0.1f, 3},
      {"1 000", 1000.0f, 5},
      {"1\t2", 12.0f, 3},
      {"1.5.5", 1.5f, 3},
      {"1E", 1.0f, 2},
      {"5-", 5.0f, 1},
      {"", 0.0f, 0},
      {"-", 0.0f, 1},
      {".", 0.0f, 1},
      {"E3", 0.0f, 2},
      {"abc", 0.0f, 0},
      {"The House", 0.0f, 0},
      {"-0", 0.0f, 2},
      {"7!", 7.0f, 2},
      {"7#", 7.0f, 2},
      {"7&", 7.0f, 2},
      {"12%", 12.0f, 3},
      {"&H1F", 31.0f, 4},
      {"&O17", 15.0f, 4},
      {"&17", 15.0f, 3},
      {"&HFFFF", -1.0f, 6},
      {"3.4028234E+38", kLargest, 13},
      {"1E-50", 0.0f, 5},
  });
  expect_failures(kTypeMismatch, {"12.5%", "40000%", "1E3&", "%", "&HFFFFFFFF&"});
  expect_failures(kOverflow, {"3.5E+38", "1E39", "1E400"});
}

TEST(ScanSingle, BlanksSignsAndEnds) {
  expect_scans({
      {"\t\n 42", 42.0f, 5},
      {"\r42", 42.0f, 3},  // a carriage return is skipped inside the
                           // number
      {"- 5", -5.0f, 3},
      {"1 E 3", 1000.0f, 5},
      {"1E 3", 1000.0f, 4},
      {"1e+", 1.0f, 3},
      {"1E-", 1.0f, 3},
      {"+5", 5.0f, 2},
      {"--5", 0.0f, 1},
      {"1,000", 1.0f, 1},
      {"1000abc", 1000.0f, 4},
      {"12 %", 12.0f, 4},  // blanks are passed over before a suffix
      {"!", 0.0f, 1},
      {"1E2E3", 100.0f, 3},
      {"1E2.5", 100.0f, 3},
      {"1E+-2", 1.0f, 3},
      {"-.5", -0.5f, 3},
      {"00012.50", 12.5f, 8},
      {"0.000", 0.0f, 5},
      {"-0.0E5", 0.0f, 6},
  });
}

TEST(ScanSingle, RoundingThroughDoublePrecision) {
  expect_scans({
      // Ties between two single-precision values go to the even one.
      {"16777219", 16777220.0f, 8},
      {"2147483647", 2147483648.0f, 10},
      // 18 significant digits are kept, the rest dropped without rounding.
      {"16777217.00000000001", 16777216.0f, 20},
      {"1677721700000000000000000E-17", 16777216.0f, 29},
      {"123456789012345678999999", 123456789012345678e6f, 24},
      {"0.999999999999999999", 1.0f, 20},  // eighteen digits, the most kept
      // With its nineteenth digit this would be a midpoint between two
      // doubles, the even one a midpoint between two singles, and it would
      // read as the single above.
      {"6967751145385098752", bits(0x5EC164D9), 19},
      {"4.879212315750170112E+18", bits(0x5E876CE3), 24},
      // Near a double-precision midpoint: a product of the digits with a
      // power of ten rounded to 64 bits misses the nearest double, and with
      // it the single-precision value.
      {"9.4946762279653E-32", bits(0x0BF67EF3), 19},
      {"5.8939462118188E-26", bits(0x1591ED53), 19},
      {"9007199254740993", 9007199254740992.0f, 16},
      // The float nearest to 1E+28 lies below it, so the text printed for
      // the float above reads back as its neighbour.
      {"1E+28", bits(0x6E013F39), 5},
  });
}

// Texts whose nearest double is a midpoint between two singles, which then
// goes to the even one, though the text lies off the midpoint on the other
// side: rounded straight to single precision, each would read as the other
// neighbour (the bits one higher or lower).
TEST(ScanSingle, TwoRoundingsNotOne) {
  expect_scans({
      // Exact midpoints between two doubles, each next to a single's
      // midpoint: the product cannot tell them from their neighbours, so
      // the exact way decides, and must round to a double first.
      {"2.453678480781476E17", bits(0x5C59EE30), 20},
      {"25439062303178754", bits(0x5AB4C162), 17},
      {"571617833079799840", bits(0x5CFDD96C), 18},
      {"46177055267618812", bits(0x5B240DCA), 17},  // below the single's midpoint
      {"14359486030413823", bits(0x5A4C0F82), 17},
      // Within half a double's unit of a single's midpoint, through the
      // product.
      {"1.8674043007194996E-02", bits(0x3C98FA4E), 22},
      {"1.1387477397918701E+01", bits(0x4136331C), 22},
      {"7.7799933541902797E+37", bits(0x7E6A1EE4), 22},
      // Subnormal singles, the last two where the product's powers end.
      {"8.976411778750323E-39", bits(0x0061BE96), 21},
      {"2.1019476964872256E-45", bits(0x00000002), 22},
      {"4.9045446251368597E-45", bits(0x00000004), 22},
  });
}

TEST(ScanSingle, RangeEdges) {
  expect_scans({
      {"3.402823E+38", 3.402823e38f, 12},
      {"3.4028235E+38", kLargest, 13},
      // Just below the double that rounds away from the largest value.
      {"3.4028235677973362E+38", kLargest, 22},
      {"1E-45", kSmallest, 5},
      {"1.5E-45", kSmallest, 7},
      {"1.1754942E-38", bits(0x007FFFFF), 13},
      {"1.17549435E-38", std::numeric_limits<float>::min(), 14},
      // 2^-150 is a tie and goes to zero; so does any text whose nearest
      // double is 2^-150, though it lies above it.
      {"7.00649232162408535E-46", 0.0f, 23},
      {"7.0064923216240855E-46", 0.0f, 22},
      {"7.00649232162409E-46", kSmallest, 20},
      {"1E-46", 0.0f, 5},
      {"-1E-50", -0.0f, 6},  // an underflow keeps the sign
      {"1E-99999", 0.0f, 8},
      // Beyond the product's powers, the exact way: doubles at the bottom of
      // their range and at the top of it.
      {"4.9406564584124654E-324", 0.0f, 23},
      {"-2.4703282292062328E-324", -0.0f, 24},
      {"2.2250738585072014E-308", 0.0f, 23},
      {"1E-32768", 0.0f, 8},
      {"0." + std::string(300, '0') + "1", 0.0f, 255},
      {std::string(300, ' ') + "12", 12.0f, 302},
      {std::string(254, '0') + "12", 1.0f, 255},  // the 2 is beyond the limit
  });
  expect_failures(kOverflow, {
                                 "3.4028236E+38",
                                 "3.4028235677973365E+38",
                                 "340282356779733661637539395458142568448",
                                 "-3.5E+38",
                                 "1E99999",
                                 "123456789012345678901234567890E32767",
                                 "1.797693134862315807E+308",
                                 "1.7976931348623157E+308",
                                 "-1.7976931348623158E+308",
                                 "1E310",
                                 "1" + std::string(254, '0'),
                             });
}

TEST(ScanSingle, RadixNumbers) {
  expect_scans({
      {"&h1f", 31.0f, 4},
      {"&H10000", 65536.0f, 7},
      {"&H-1F", -31.0f, 5},
      {"&", 0.0f, 1},
      {"&HG", 0.0f, 2},
      {"&H", 0.0f, 2},
      {"& H1F", 0.0f, 1},
      {"&HFFFF%", -1.0f, 7},
      {"&H1F %", 31.0f, 4},  // no blank is passed over after a radix number
      {"&H8000", -32768.0f, 6},
      {"&H7FFF", 32767.0f, 6},
      {"&O177777", -1.0f, 8},
      {"&HFFFFFFFF", -1.0f, 10},
      {"&H-8000%", -32768.0f, 8},
      {"&H-80000000&", -2147483648.0f, 12},
      {"&H7FFFFFFF&", 2147483648.0f, 11},
      {"&HFFFF&", -1.0f, 7},
      {"&HFFFFFFFF%", -1.0f, 11},  // % judges the value read, -1
      {"&18", 1.0f, 2},
      {"  &H10", 16.0f, 6},
      {"&H1F!", 31.0f, 5},
      // A digit that carries past 32 bits is taken and ends the number.
      {"&H123456789", 305419896.0f, 11},
      {"&H1234567890", 305419896.0f, 11},
  });
  expect_failures(kTypeMismatch, {"&H10000%", "&H80000000&", "&H%", "&%", "-&H1F", "&H123456789%",
                                  "&H123456789&"});
}

TEST(ScanSingle, TypeSuffixes) {
  expect_scans({
      {"2147483647&", 2147483648.0f, 11},
      {"-2147483648&", -2147483648.0f, 12},
      {"-32768%", -32768.0f, 7},
      {"32767%", 32767.0f, 6},
      {"0%", 0.0f, 2},
      {"-0%", 0.0f, 3},
      {"000000000000000000000012%", 12.0f, 25},
      {"1 2%", 12.0f, 4},
      {"7!x", 7.0f, 2},
      {"7.5#", 7.5f, 4},
      {"1E3!", 1000.0f, 4},
  });
  // A value beyond single precision fails as such before its suffix is judged.
  expect_failures(kOverflow, {"1E39&", "1E39%", "99999999999999999999999999999999999999999%"});
  expect_failures(kTypeMismatch, {"2147483648&", "-2147483649&", "32768%", "-32769%", "5.%", "1E0%",
                                  "-%", ".%", "E%", "99999999999999999999999%", "-&"});
}

}  // namespace
}  // namespace felt
