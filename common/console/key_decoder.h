// Keys of the line editor, and how they are told from the bytes that a
// terminal sends or that redirected standard input holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/console/key.h"

namespace felt {

struct DecodedKey {
  Key key;
  std::size_t used;  // bytes taken from the front; 0: the key is not complete yet
};

// Tells the first key from the bytes a terminal sent. `utf8`: the terminal
// sends UTF-8, so a character becomes its code page 437 byte (é -> 130);
// otherwise bytes 128 to 255 are characters as they stand. `more_may_come`:
// when true, a prefix of a longer sequence (a lone ESC, ESC [ 1 ;) asks for
// more bytes (`used` 0); when false the bytes are all there will be, so a
// lone ESC is the Esc key and a cut-off sequence is ignored.
//   "\x1b[D" -> kLeft, "\x1b[1;5C" -> kWordRight, "\x1bOP" -> kFunction,
//   "\x1b[15;2~" (Shift+F5) -> kRefused, "\x1ba" (Alt+A) -> kRefused,
//   "\x7f" -> kBackspace, "\x03" -> kBreak, "\xc3\xa9" -> character 130.
// `bytes` must not be empty.
DecodedKey decode_key(std::string_view bytes, bool utf8, bool more_may_come);

// The key that one byte of redirected standard input acts as: carriage
// return completes the line, line feed only leaves insert mode, tab puts
// blanks, byte 3 is the break, ESC erases the line, other control bytes are
// their control-key twins, NUL is ignored, every other byte is a character.
Key key_for_byte(std::uint8_t byte);

}  // namespace felt
