#include "common/console/cursor_report.h"

namespace felt {
namespace {

constexpr int kLargestPosition = 9999;  // no screen is larger

// Reads the digits at `at` into `value`; false when there are none or too
// many to be a position.
bool take_number(std::string_view bytes, std::size_t& at, int& value) {
  std::size_t first = at;
  value = 0;
  while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9') {
    value = value * 10 + (bytes[at] - '0');
    if (value > kLargestPosition) return false;
    ++at;
  }
  return at > first;
}

}  // namespace

std::optional<CursorReport> find_cursor_report(std::string_view bytes) {
  for (std::size_t start = bytes.find("\x1b["); start != std::string_view::npos;
       start = bytes.find("\x1b[", start + 1)) {
    std::size_t at = start + 2;
    int row = 0;
    int column = 0;
    if (!take_number(bytes, at, row) || at >= bytes.size() || bytes[at] != ';') continue;
    ++at;
    if (!take_number(bytes, at, column) || at >= bytes.size() || bytes[at] != 'R') continue;
    if (row < 1 || column < 1) continue;
    return CursorReport{start, at + 1 - start, row, column};
  }
  return std::nullopt;
}

}  // namespace felt
