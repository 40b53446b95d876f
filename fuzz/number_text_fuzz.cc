/*
 * libFuzzer entry point that hands each input to the number text target.
 */
#include "fuzz/number_text_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return felt::fuzz::fuzz_number_text(data, size);
}
