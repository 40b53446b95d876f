#include "common/failures/call_site.h"

#include <string_view>

namespace felt {
namespace {

// Noted on every statement, so only the location is kept; the code is
// worked out when a report needs it.
CallSite g_site;

// The file's base name only, so that where the tree was checked out does not
// change the value.
std::string_view base_name(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

void note_call_site(CallSite site) noexcept { g_site = site; }

std::uint16_t noted_call_site_code() noexcept {
  // FNV-1a over the file name, line and column, folded to 16 bits.
  std::uint32_t hash = 2166136261u;
  auto mix = [&hash](std::uint32_t byte) {
    hash ^= byte;
    hash *= 16777619u;
  };
  for (char c : base_name(g_site.file)) mix(static_cast<unsigned char>(c));
  for (std::uint32_t value : {g_site.line, g_site.column}) {
    for (int shift = 0; shift < 32; shift += 8) mix((value >> shift) & 0xFF);
  }
  return static_cast<std::uint16_t>(hash ^ (hash >> 16));
}

}  // namespace felt
