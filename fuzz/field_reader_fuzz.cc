/*
 * libFuzzer entry point that hands each input to the field reader target.
 */
#include "fuzz/field_reader_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return felt::fuzz::fuzz_field_reader(data, size);
}
