// Runs the number text fuzz property on every finite float bit pattern: the
// text has its shape, reads back through scan_single as the nearest value,
// and prints again the same text wherever seven digits can name the float.
//
// felt_number_read_back_exhaustive [first last]: checks the patterns
// first..last (hexadecimal, default 0..FFFFFFFF; infinities and NaNs are
// skipped).
#include <bit>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/number_text_target.h"

namespace {

std::uint64_t broken_properties = 0;
std::uint32_t current_bits = 0;

void count_broken_property(const char* what) {
  if (++broken_properties <= 20) {
    std::printf("BROKEN %08" PRIX32 " %.9g: %s\n", current_bits,
                static_cast<double>(std::bit_cast<float>(current_bits)), what);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::uint32_t first = 0;
  std::uint32_t last = 0xFFFFFFFF;
  if (argc == 3) {
    first = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 16));
    last = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 16));
  }
  felt::fuzz::property_handler() = count_broken_property;
  std::uint64_t checked = 0;
  const auto start = std::chrono::steady_clock::now();
  const auto seconds = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  for (std::uint64_t bits = first; bits <= last; ++bits) {
    current_bits = static_cast<std::uint32_t>(bits);
    std::uint8_t data[4];
    std::memcpy(data, &current_bits, sizeof data);
    felt::fuzz::fuzz_number_text(data, sizeof data);
    ++checked;
    if ((bits & 0x3FFFFFF) == 0x3FFFFFF) {
      std::printf("progress %08" PRIX64 ": %" PRIu64 " patterns, %" PRIu64 " broken, %.0f s\n",
                  bits, checked, broken_properties, seconds());
      std::fflush(stdout);
    }
  }
  std::printf("done %08" PRIX32 "..%08" PRIX32 ": %" PRIu64 " patterns, %" PRIu64
              " broken properties, %.0f s\n",
              first, last, checked, broken_properties, seconds());
  return broken_properties == 0 ? 0 : 1;
}
