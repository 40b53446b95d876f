// Checks number_text for every finite float bit pattern against the exact
// reference, and the leading eight digits it rests on against the exact
// expansion's.
//
// felt_number_text_exhaustive [first last]: checks the non-negative patterns
// first..last (hexadecimal, default 0..7F7FFFFF) and each one's negative.
#include <bit>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/numbers/number_digits.h"
#include "common/numbers/number_reference.h"
#include "common/numbers/number_text.h"

// Both arguments are read as hexadecimal bit patterns; with any other argument count the whole
// non-negative range is checked.
int main(int argc, char** argv) {
  std::uint32_t first = 0;
  std::uint32_t last = 0x7F7FFFFF;  // the largest finite float
  if (argc == 3) {
    first = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 16));
    last = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 16));
  }
  std::uint64_t checked = 0;
  std::uint64_t text_mismatches = 0;
  std::uint64_t digit_mismatches = 0;
  const auto start = std::chrono::steady_clock::now();
  // bits is 64-bit so that a last pattern of 0xFFFFFFFF still ends the loop instead of wrapping
  // round; if first exceeds last, nothing is checked.
  for (std::uint64_t bits = first; bits <= last; ++bits) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    // The exact digits once: the first seventeen make the expected text, the
    // first eight the expected leading digits.
    const felt::reference::ExactDigits exact =
        value != 0 ? felt::reference::exact_digits(value, 17) : felt::reference::ExactDigits{};
    std::string expected = value != 0 ? felt::reference::layout_number_text(
                                            false, felt::reference::sixteen_digits(exact))
                                      : std::string(" 0");
    for (int negative = 0; negative < 2; ++negative) {
      const float signed_value = negative ? -value : value;
      // The expected text is built for the positive value; the negative one differs only in its
      // first character, blank to '-'. Zero keeps its blank, so -0.0f is expected to print " 0" as
      // well.
      if (negative && value != 0) expected[0] = '-';
      const std::string actual(felt::number_text(signed_value).view());
      ++checked;
      if (actual != expected) {
        if (++text_mismatches <= 20) {
          // Only the first 20 mismatches are printed, but every one is counted.
          std::printf("MISMATCH %08" PRIX32 " %.9g: expected \"%s\", got \"%s\"\n",
                      std::bit_cast<std::uint32_t>(signed_value), static_cast<double>(signed_value),
                      expected.c_str(), actual.c_str());
        }
      }
    }
    // Leading digits are checked once per pattern, on the non-negative value only.
    if (value != 0) {
      const felt::LeadingDigits ours = felt::leading_digits(value);
      // The first eight exact digits as an integer, scaled so that digits times 10^exponent is the
      // value cut to eight digits: 1.5 with first_power 0 gives 15000000e-7.
      const felt::LeadingDigits eight = {
          static_cast<std::uint32_t>(std::stoul(exact.digits.substr(0, 8))), exact.first_power - 7};
      if ((ours.digits != eight.digits || ours.exponent != eight.exponent) &&
          ++digit_mismatches <= 20) {
        std::printf("leading digits %08" PRIX32 ": exact %" PRIu32 "e%d, ours %" PRIu32 "e%d\n",
                    static_cast<std::uint32_t>(bits), eight.digits, eight.exponent, ours.digits,
                    ours.exponent);
      }
    }
    // Progress is shown every 2^26 patterns, whenever the low 26 bits are all ones.
    if ((bits & 0x3FFFFFF) == 0x3FFFFFF) {
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::printf("progress %08" PRIX64 ": %" PRIu64 " checked, %" PRIu64 " mismatches, %" PRIu64
                  " leading-digit mismatches, %.0f s, %.2f M/s\n",
                  bits, checked, text_mismatches, digit_mismatches, seconds,
                  checked / seconds / 1e6);
      std::fflush(stdout);
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("done %08" PRIX32 "..%08" PRIX32 ": %" PRIu64 " values checked, %" PRIu64
              " text mismatches, %" PRIu64 " leading-digit mismatches, %.0f s\n",
              first, last, checked, text_mismatches, digit_mismatches, seconds);
  // Any mismatch of either kind gives exit status 1.
  return text_mismatches == 0 && digit_mismatches == 0 ? 0 : 1;
}
