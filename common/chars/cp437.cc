/*
 * Maps code page 437 bytes to Unicode through a 128-entry table for bytes 128 to 255, and back by
 * searching the same table; bytes below 128 map to themselves both ways. append_utf8 and
 * decode_utf8 encode and decode single characters in UTF-8.
 */
#include "common/chars/cp437.h"

#include <array>

namespace felt {
namespace {

constexpr std::array<char32_t, 128> kHighHalf = {
#include "common/chars/cp437_table.inc"
};

// One to three bytes suffice, since every character it is given lies below U+10000: U+00E9 becomes
// C3 A9.
void append_utf8(char32_t point, std::string& out) {
  if (point < 0x80) {
    out.push_back(static_cast<char>(point));
  } else if (point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (point >> 6)));
    out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (point >> 12)));
    out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
  }
}

}  // namespace

char32_t cp437_character(std::uint8_t byte) { return byte < 128 ? byte : kHighHalf[byte - 128]; }

void append_cp437_as_utf8(std::uint8_t byte, std::string& out) {
  append_utf8(cp437_character(byte), out);
}

std::optional<std::uint8_t> cp437_byte_for(char32_t code_point) {
  if (code_point < 128) return static_cast<std::uint8_t>(code_point);
  // A linear search over the 128 entries; the first match wins.
  for (std::size_t i = 0; i < kHighHalf.size(); ++i) {
    if (kHighHalf[i] == code_point) return static_cast<std::uint8_t>(128 + i);
  }
  return std::nullopt;
}

Utf8Char decode_utf8(std::string_view bytes) {
  if (bytes.empty()) return {std::nullopt, 0};
  auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return {lead, 1};
  // Leads 80 to C1, continuation bytes and the overlong C0 and C1, get length 0 and are rejected
  // below.
  std::size_t length = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  // Leads F5 to FF would otherwise take length 3 from the test above.
  if (length == 0 || lead >= 0xF5) return {std::nullopt, 1};
  // Keeps the lead's payload bits: for a two-byte lead the mask is 0x7F >> 2, that is 0x1F.
  char32_t point = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    // The input ends inside a sequence whose bytes so far are valid: length 0 asks the caller for
    // more.
    if (i >= bytes.size()) return {std::nullopt, 0};
    auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) return {std::nullopt, 1};
    point = (point << 6) | (next & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms (E0 80 80 decodes to 0, below 0x800), points past U+10FFFF and
  // surrogates, each with length 1.
  if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point < 0xE000)) {
    return {std::nullopt, 1};
  }
  return {point, length};
}

}  // namespace felt
