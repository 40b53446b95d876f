/*
 * libFuzzer entry point that hands each input to the scan_single target.
 */
#include "fuzz/scan_single_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return felt::fuzz::fuzz_scan_single(data, size);
}
