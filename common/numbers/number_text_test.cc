/*
 * Tests integer_text and number_text against fixed cases, each pairing a value with its expected
 * text. Texts are compared through view(), so only the first `length` bytes count. The integer
 * cases cover the sign position, zero and both 16-bit ends. The number cases cover the fixed and
 * exponent forms, rounding at the eighth digit and its carries, subnormals, the largest value,
 * infinities, NaN and the 13-byte limit.
 */
#include "common/numbers/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>

namespace felt {
namespace {

struct IntegerCase {
  std::int16_t value;
  std::string_view text;
};

TEST(IntegerText, SignPositionAndDigits) {
  const IntegerCase cases[] = {
      {0, " 0"},        {1, " 1"},         {-1, "-1"},         {1000, " 1000"},
      {-1000, "-1000"}, {32767, " 32767"}, {-32768, "-32768"}, {10, " 10"},
  };
  for (const auto& c : cases) {
    // -32768 checks the magnitude taken in int, since its negation does not fit in 16 bits.
    EXPECT_EQ(integer_text(c.value).view(), c.text) << "value " << c.value;
  }
}

struct NumberCase {
  const char* what;
  float value;
  std::string_view text;
};

// Checks every case in [begin, end); EXPECT_EQ goes on after a mismatch, so one run reports every
// failing case by its name.
void expect_texts(const NumberCase* begin, const NumberCase* end) {
  for (const NumberCase* c = begin; c != end; ++c) {
    const NumberText text = number_text(c->value);
    const std::string_view actual = text.view();
    EXPECT_EQ(actual, c->text) << c->what << " (" << static_cast<double>(c->value)
                               << "): expected \"" << c->text << "\", got \"" << actual << "\"";
  }
}

// The worked examples: each value as a program stores it, and its text.
TEST(NumberText, WorkedExamples) {
  // Traced: 0.5 gives digits 5, n = 1, q = -1, so n + q = 0 and no digit stands before the point:
  // ".", no zeros, "5". 12345678 gives digits 1234568, n = 7, q = 1; n + q = 8 exceeds seven, so
  // exponent form with exponent 1 + 7 - 1 = 7.
  const NumberCase cases[] = {
      {"0", 0.0f, " 0"},
      {"negative zero", -0.0f, " 0"},
      {"1", 1.0f, " 1"},
      {"1000", 1000.0f, " 1000"},
      {"-1000", -1000.0f, "-1000"},
      {"7.5", 7.5f, " 7.5"},
      {"0.5", 0.5f, " .5"},
      {"-0.5", -0.5f, "-.5"},
      {"0.001", 0.001f, " .001"},
      {"0.0001", 0.0001f, " .0001"},
      {"0.1", 0.1f, " .1"},
      {"2/3", 2.0f / 3.0f, " .6666667"},
      {"123.456", 123.456f, " 123.456"},
      {"1234567", 1234567.0f, " 1234567"},
      {"1234567.5", 1234567.5f, " 1234568"},
      {"9999999", 9999999.0f, " 9999999"},
      {"1000000", 1000000.0f, " 1000000"},
      {"10000000", 10000000.0f, " 1E+07"},
      {"12345678", 12345678.0f, " 1.234568E+07"},
      {"16777217", 16777217.0f, " 1.677722E+07"},
      {"99999995", 99999995.0f, " 9.999999E+07"},
      {"1E20", 1e20f, " 1E+20"},
      {"0.0000001", 0.0000001f, " .0000001"},
      {"0.00000015", 0.00000015f, " 1.5E-07"},
      {"0.00000001", 0.00000001f, " 1E-08"},
      {"0.1234567", 0.1234567f, " .1234567"},
      {"0.01234567", 0.01234567f, " 1.234567E-02"},
      {"-0.000025", -0.000025f, "-.000025"},
      {"-1.5E-10", -1.5e-10f, "-1.5E-10"},
      {"largest", std::numeric_limits<float>::max(), " 3.402823E+38"},
      {"smallest subnormal", std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
  };
  expect_texts(std::begin(cases), std::end(cases));
}

// Where the seven digits are cut, and where the form changes.
TEST(NumberText, RoundingAtTheEighthDigit) {
  // 9999999.5 rounds to 10000000, reset to 1000000 with q raised; the trailing zeros then leave
  // digits 1, n = 1, q = 7, and n + q = 8 gives " 1E+07". 1299999.5 carries to 1300000 and strips
  // to 13, n = 2, q = 5, which stays fixed.
  const NumberCase cases[] = {
      {"half rounds away from zero", -1234567.5f, "-1234568"},
      {"16777215", 16777215.0f, " 1.677722E+07"},
      {"all nines carry to one digit", 9999999.5f, " 1E+07"},
      {"carry through nines", 1299999.5f, " 1300000"},
      {"below half stays", 1234567.25f, " 1234567"},
      {"negative exponent form", -12345678.0f, "-1.234568E+07"},
      // 0.99999994 = 0.999999940395...: the eighth digit 4 keeps seven nines.
      {"largest below one", 0.99999994f, " .9999999"},
      // 0.0999999977648258... carries through seven nines to .1.
      {"carry to one digit below one", 0.099999998f, " .1"},
      {"smallest normal", std::numeric_limits<float>::min(), " 1.175494E-38"},
      {"largest subnormal", 1.1754942e-38f, " 1.175494E-38"},
      // Just below 1E+28 the floats lie 1.18E+21 apart, wider than a unit of
      // the seventh digit: two neighbours, two texts.
      {"float above 1E+28", std::bit_cast<float>(0x6E013F3Au), " 1E+28"},
      {"float below 1E+28", std::bit_cast<float>(0x6E013F39u), " 9.999999E+27"},
  };
  expect_texts(std::begin(cases), std::end(cases));
}

TEST(NumberText, FixedOrExponentForm) {
  // 0.0000012 is digits 12 with q = -7, still fixed; 0.00000012 has q = -8, below -7, so exponent
  // form.
  const NumberCase cases[] = {
      {"seven digits before the point", 8388607.5f, " 8388608"},
      {"eight digits", 10000001.0f, " 1E+07"},
      {"seven places after the point", 0.0000012f, " .0000012"},
      {"last digit eight places after", 0.00000012f, " 1.2E-07"},
      {"mixed, seven digits", 12.34567f, " 12.34567"},
      {"power of ten above", 1e7f, " 1E+07"},
      {"two-digit exponent", 1e10f, " 1E+10"},
      {"nine bytes negative", -123456.7f, "-123456.7"},
      {"negative exponent below ten", 2.5e-9f, " 2.5E-09"},
      {"exponent 38", 1e38f, " 1E+38"},
  };
  expect_texts(std::begin(cases), std::end(cases));
}

TEST(NumberText, ValuesNoProgramHolds) {
  // Bits exactly 0x7F800000 in magnitude give INF, and any larger pattern gives NAN; the sign
  // position is written first, as for any value.
  const NumberCase cases[] = {
      {"infinity", std::numeric_limits<float>::infinity(), " INF"},
      {"negative infinity", -std::numeric_limits<float>::infinity(), "-INF"},
      {"NaN", std::numeric_limits<float>::quiet_NaN(), " NAN"},
  };
  expect_texts(std::begin(cases), std::end(cases));
}

TEST(NumberText, LengthsStayWithinThirteenBytes) {
  // Sign, seven digits, point, E, exponent sign and two exponent digits: 1 + 7 + 1 + 1 + 1 + 2 =
  // 13.
  EXPECT_EQ(number_text(12345678.0f).length, 13);
  EXPECT_EQ(number_text(-1.2345678e-20f).view(), "-1.234568E-20");
  // A negative value in exponent form with seven digits fills every byte of NumberText.
  EXPECT_EQ(number_text(-1.2345678e-20f).length, kMaxNumberTextBytes);
}

}  // namespace
}  // namespace felt
