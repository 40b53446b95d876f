// Placeholder until the exact scanner lands: plain decimals only.
#include "common/number_scan.h"

#include <cstdlib>
#include <string>

namespace felt {

ScanResult scan_single(std::string_view text) {
  std::string copy(text.substr(0, 255));
  char* end = nullptr;
  float value = std::strtof(copy.c_str(), &end);
  return {value, static_cast<std::size_t>(end - copy.c_str())};
}

}  // namespace felt
