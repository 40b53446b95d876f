/*
 * Checks that number text and scanning give the usual results while the caller has odd
 * floating-point settings in force. The test sets upward rounding, 53-bit x87 precision,
 * flush-to-zero and denormals-are-zero, then runs the conversions. It confirms that those settings
 * are still in place afterwards, puts the saved settings back, and then compares each result with
 * its expected value.
 */
#include "common/number_precision.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <bit>
#include <cfenv>
#include <cstdint>
#include <string>

#include "common/number_scan.h"
#include "common/number_text.h"

namespace felt {
namespace {

std::uint16_t x87_control() {
  std::uint16_t word;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

void set_x87_control(std::uint16_t word) { asm volatile("fldcw %0" : : "m"(word)); }

// A caller that rounds upward in 53-bit precision, with flush-to-zero on:
// the conversions give the same results and leave those settings alone.
TEST(WorkingPrecision, ResultsIgnoreAndKeepTheCallersSettings) {
  const std::uint16_t saved_x87 = x87_control();
  const std::uint32_t saved_sse = _mm_getcsr();
  const int saved_rounding = std::fegetround();
  ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
  // Precision control 2 (0x0200) is a 53-bit significand rather than the 64 bits the conversions
  // want.
  const std::uint16_t odd_x87 = static_cast<std::uint16_t>((x87_control() & ~0x0300) | 0x0200);
  set_x87_control(odd_x87);
  const std::uint32_t odd_sse = _mm_getcsr() | 0x8040;  // flush-to-zero, denormals-are-zero
  _mm_setcsr(odd_sse);

  const std::string text(number_text(2.0f / 3.0f).view());
  const std::string tiny(number_text(1e-40f).view());
  const std::string big(number_text(3e20f).view());
  const float scanned = scan_single("9.4946762279653E-32").value;
  const float subnormal = scan_single("1E-45").value;
  const float decimal = scan_single("123.4").value;
  const float radix = scan_single("&H7FFFFFFF").value;
  const float rounded = scan_single("16777217").value;

  EXPECT_EQ(x87_control(), odd_x87);
  // The low six MXCSR bits are sticky exception flags that the conversions may raise, so only bits
  // 6 to 15 are compared.
  EXPECT_EQ(_mm_getcsr() & 0xFFC0, odd_sse & 0xFFC0);
  EXPECT_EQ(std::fegetround(), FE_UPWARD);
  // The settings are restored before the result checks, so the comparisons below run under the
  // usual settings.
  set_x87_control(saved_x87);
  _mm_setcsr(saved_sse);
  std::fesetround(saved_rounding);

  EXPECT_EQ(text, " .6666667");
  EXPECT_EQ(tiny, " 9.999946E-41");  // a subnormal, which denormals-are-zero would lose
  EXPECT_EQ(big, " 3E+20");
  EXPECT_EQ(std::bit_cast<std::uint32_t>(scanned), 0x0BF67EF3u);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(subnormal), 1u);
  EXPECT_EQ(decimal, 123.4f);
  // 2^31 - 1 needs 31 significant bits, so it rounds to 2^31.
  EXPECT_EQ(radix, 2147483648.0f);
  // 16777217 = 2^24 + 1 lies halfway between 16777216 and 16777218. Ties to even gives 16777216,
  // where upward rounding would give 16777218.
  EXPECT_EQ(rounded, 16777216.0f);
}

}  // namespace
}  // namespace felt
