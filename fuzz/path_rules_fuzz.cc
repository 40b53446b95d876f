/*
 * libFuzzer entry point that hands each input to the path rules target.
 */
#include "fuzz/path_rules_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return felt::fuzz::fuzz_path_rules(data, size);
}
