/*
 * libFuzzer entry point that hands each input to the line editor target.
 */
#include "fuzz/line_editor_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return felt::fuzz::fuzz_line_editor(data, size);
}
