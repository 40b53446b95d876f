// Code page 437, the byte encoding of every text, as UTF-8 for terminals
// whose locale uses it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace felt {

// The Unicode character of one code page 437 byte: bytes below 128 as
// themselves, 128 to 255 as their code page 437 characters (0x82 -> U+00E9,
// e with an acute accent). Every one lies below U+10000.
char32_t cp437_character(std::uint8_t byte);

// Appends the UTF-8 form of one code page 437 byte: bytes below 128 as
// themselves, 128 to 255 as their code page 437 characters.
void append_cp437_as_utf8(std::uint8_t byte, std::string& out);

// The code page 437 byte for a Unicode code point, when the code page has
// the character (ASCII maps to itself).
std::optional<std::uint8_t> cp437_byte_for(char32_t code_point);

// Decodes one UTF-8 character from the start of `bytes`: its code point and
// length, or nullopt when `bytes` holds only part of one (length 0) or an
// invalid sequence (length 1, so the caller can skip a byte).
struct Utf8Char {
  std::optional<char32_t> code_point;
  std::size_t length;
};
Utf8Char decode_utf8(std::string_view bytes);

}  // namespace felt
