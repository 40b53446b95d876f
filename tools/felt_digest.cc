// One hexadecimal line that sums up what the programs compute, to compare
// builds for different processors: the number text of every 1,009th float bit
// pattern and the value and end position that text reads back as (or the
// failure it raises), then the bytes of each file named on the command line
// (the bulletins of a demo run). Hashed with 64-bit FNV-1a, which needs
// nothing but 64-bit integer arithmetic.
//
// felt_digest [file...]
#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "common/failures/failures.h"
#include "common/numbers/number_scan.h"
#include "common/numbers/number_text.h"

namespace {

class Fnv1a {
 public:
  void add(std::string_view bytes) {
    for (const char c : bytes) {
      hash_ ^= static_cast<unsigned char>(c);
      hash_ *= 0x100000001B3u;
    }
  }
  // A number as eight bytes, least significant first, the same on every
  // processor.
  void add_number(std::uint64_t value) {
    char bytes[8];
    for (char& b : bytes) {
      b = static_cast<char>(value & 0xFF);
      value >>= 8;
    }
    add({bytes, sizeof bytes});
  }
  std::uint64_t value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xCBF29CE484222325u;
};

constexpr std::uint64_t kStep = 1009;

}  // namespace

int main(int argc, char** argv) {
  Fnv1a hash;
  for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += kStep) {
    const felt::NumberText text =
        felt::number_text(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
    hash.add_number(text.length);
    hash.add(text.view());
    try {
      const felt::ScanResult back = felt::scan_single(text.view());
      hash.add_number(std::bit_cast<std::uint32_t>(back.value));
      hash.add_number(back.end);
    } catch (const felt::Failure& failure) {
      hash.add_number(0xFA11u);
      hash.add_number(static_cast<std::uint64_t>(failure.number));
    }
  }
  for (int i = 1; i < argc; ++i) {
    std::ifstream file(argv[i], std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "felt_digest: cannot read %s\n", argv[i]);
      return 1;
    }
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    hash.add_number(bytes.size());
    hash.add(bytes);
  }
  std::printf("%016" PRIX64 "\n", hash.value());
  return 0;
}
