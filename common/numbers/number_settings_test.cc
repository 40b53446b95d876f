// The number conversions compute in integers: whatever rounding direction the
// caller has set, with flush-to-zero and denormals-are-zero on or off, they
// give the same results, and they leave those settings as they found them.
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "common/numbers/int16_conversion.h"
#include "common/numbers/number_scan.h"
#include "common/numbers/number_text.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace felt {
namespace {

// Flush-to-zero and denormals-are-zero, where the processor has them, and on
// x86 the x87 precision (53 bits) that an old caller may have set. read()
// gives the settings without the sticky exception flags, which any
// arithmetic may raise (a subnormal flushed to zero, for one).
struct FlushSettings {
#if defined(__x86_64__) || defined(__i386__)
  static std::uint32_t read() {
    std::uint16_t x87;
    asm volatile("fnstcw %0" : "=m"(x87));
    return (_mm_getcsr() & ~0x3Fu) << 16 | x87;
  }
  static void write(std::uint32_t settings) {
    const auto x87 = static_cast<std::uint16_t>(settings);
    asm volatile("fldcw %0" : : "m"(x87));
    _mm_setcsr(settings >> 16);
  }
  static std::uint32_t flushing(std::uint32_t settings) {
    return (settings | 0x8040u << 16 | 0x0200u) & ~0x0100u;
  }
#elif defined(__aarch64__)
  static std::uint32_t read() { return static_cast<std::uint32_t>(__builtin_aarch64_get_fpcr()); }
  static void write(std::uint32_t settings) { __builtin_aarch64_set_fpcr(settings); }
  static std::uint32_t flushing(std::uint32_t settings) { return settings | 1u << 24; }
#elif defined(__arm__) && defined(__ARM_FP)
  static std::uint32_t read() { return __builtin_arm_get_fpscr() & 0x07FFFF00u; }
  static void write(std::uint32_t settings) { __builtin_arm_set_fpscr(settings); }
  static std::uint32_t flushing(std::uint32_t settings) { return settings | 1u << 24; }
#else
  static std::uint32_t read() { return 0; }
  static void write(std::uint32_t) {}
  static std::uint32_t flushing(std::uint32_t settings) { return settings; }
#endif
};

const float kTextValues[] = {2.0f / 3.0f, 1e-40f,    3e20f,         0.1f,           1234567.5f,
                             1.4e-45f,    -1.5e-10f, 3.4028235e38f, 1.1754942e-38f, 123.456f};
constexpr std::size_t kTextCount = std::size(kTextValues);
const char* const kScanTexts[] = {"9.4946762279653E-32",
                                  "1E-45",
                                  "123.4",
                                  "&H7FFFFFFF",
                                  "16777217",
                                  "51367585432e16",
                                  "0.1",
                                  "1.17549435E-38",
                                  "-1E-50",
                                  "3.4028235E+38",
                                  "7.00649232162409E-46",
                                  "1E-40",
                                  "16777217.0000000001",
                                  "2.5E-3",
                                  "99999995"};
const double kInt16Values[] = {2.5, 3.5, -2.5, -32768.5, 32766.5, 0.49999999999999994, 1e-310};

// Everything the conversions give, as bits.
std::vector<std::string> results() {
  std::vector<std::string> out;
  for (float value : kTextValues) out.emplace_back(number_text(value).view());
  for (const char* text : kScanTexts) {
    const ScanResult result = scan_single(text);
    out.push_back(std::to_string(std::bit_cast<std::uint32_t>(result.value)) + " at " +
                  std::to_string(result.end));
  }
  for (double value : kInt16Values) out.push_back(std::to_string(to_int16(value)));
  return out;
}

TEST(NumberSettings, ResultsIgnoreAndKeepTheCallersSettings) {
  const std::vector<std::string> expected = results();
  EXPECT_EQ(expected[0], " .6666667");
  EXPECT_EQ(expected[1], " 9.999946E-41");  // a subnormal, which denormals-are-zero would lose
  EXPECT_EQ(expected[kTextCount + 1], "1 at 5");  // the smallest subnormal
  const int saved_rounding = std::fegetround();
  const std::uint32_t saved_flush = FlushSettings::read();
  std::vector<int> directions = {FE_TONEAREST};
#ifdef FE_UPWARD
  directions.push_back(FE_UPWARD);
#endif
#ifdef FE_DOWNWARD
  directions.push_back(FE_DOWNWARD);
#endif
#ifdef FE_TOWARDZERO
  directions.push_back(FE_TOWARDZERO);
#endif
  for (int direction : directions) {
    for (bool flush : {false, true}) {
      FlushSettings::write(flush ? FlushSettings::flushing(saved_flush) : saved_flush);
      ASSERT_EQ(std::fesetround(direction), 0);
      const std::uint32_t settings = FlushSettings::read();
      const std::vector<std::string> actual = results();
      const std::uint32_t settings_after = FlushSettings::read();
      const int rounding_after = std::fegetround();
      FlushSettings::write(saved_flush);
      std::fesetround(saved_rounding);
      EXPECT_EQ(actual, expected) << "rounding " << direction << ", flush " << flush;
      EXPECT_EQ(settings_after, settings) << "rounding " << direction << ", flush " << flush;
      EXPECT_EQ(rounding_after, direction);
    }
  }
}

}  // namespace
}  // namespace felt
