#include "common/call_site.h"

#include <string_view>

namespace felt {
namespace {

std::uint16_t g_code = 0;

// The file's base name only, so that where the tree was checked out does not
// change the value.
std::string_view base_name(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

void note_call_site(CallSite site) noexcept {
  // FNV-1a over the file name, line and column, folded to 16 bits.
  std::uint32_t hash = 2166136261u;
  auto mix = [&hash](std::uint32_t byte) {
    hash ^= byte;
    hash *= 16777619u;
  };
  for (char c : base_name(site.file_name())) mix(static_cast<unsigned char>(c));
  for (std::uint32_t value : {site.line(), site.column()}) {
    for (int shift = 0; shift < 32; shift += 8) mix((value >> shift) & 0xFF);
  }
  g_code = static_cast<std::uint16_t>(hash ^ (hash >> 16));
}

std::uint16_t noted_call_site_code() noexcept { return g_code; }

}  // namespace felt
