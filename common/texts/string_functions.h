// The string functions with which the programs build their lines. Each
// returns a new text and leaves its arguments unchanged.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/failures/call_site.h"
#include "common/texts/text_store.h"

namespace felt {

constexpr std::size_t kMaxStringBytes = 32767;

// a followed by b. Raises "Illegal function call" beyond 32767 bytes.
Text concat(std::string_view a, std::string_view b, CallSite site = CallSite::current());

// The one-byte text of `code` (0 to 255): 27 -> ESC. Raises "Illegal
// function call" for any other code.
Text char_string(int code, CallSite site = CallSite::current());

// The length in bytes. Raises "Overflow" for a text longer than a 16-bit
// integer holds (only a text read from a file can be that long).
std::int16_t text_length(std::string_view text, CallSite site = CallSite::current());

// `count` blanks. Raises "Illegal function call" for a negative count.
Text blank_string(int count, CallSite site = CallSite::current());

// The first `count` bytes, the whole text when it is shorter. Raises
// "Illegal function call" for a negative count.
Text left_part(std::string_view text, int count, CallSite site = CallSite::current());

// a to z made A to Z; every other byte, 128 to 255 included, unchanged.
Text upper_case(std::string_view text, CallSite site = CallSite::current());

// The number text: 1000 -> " 1000" (5 bytes), -250 -> "-250".
Text number_string(float value, CallSite site = CallSite::current());

}  // namespace felt
