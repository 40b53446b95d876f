// Keys of the line editor, and how they are told from the bytes that a
// terminal sends or that redirected standard input holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace felt {

// What a key does to the line editor; each control-key twin gives the same
// code as its key (Ctrl+] is kLeft, Ctrl+U is kEsc, ...).
enum class KeyCode {
  kCharacter,    // yields `Key::byte`, a code page 437 byte
  kEnter,        // Enter, Ctrl+M
  kBackspace,    // Backspace (8 or 127 from a terminal), Ctrl+H
  kDelete,       // Del
  kLeft,         // Left, Ctrl+]
  kRight,        // Right, Ctrl+backslash
  kWordLeft,     // Ctrl+Left, Ctrl+B
  kWordRight,    // Ctrl+Right, Ctrl+F
  kHome,         // Home, Ctrl+K
  kEnd,          // End, Ctrl+N
  kEraseToEnd,   // Ctrl+End, Ctrl+E
  kEsc,          // Esc, Ctrl+U
  kInsert,       // Ins, Ctrl+R
  kTab,          // Tab, Ctrl+I
  kBreak,        // Ctrl+C
  kLeaveInsert,  // Ctrl+J
  kKeyLine,      // Ctrl+T
  kFunction,     // F1 to F12 without modifiers: nothing happens
  kRefused,      // keys answered by the bell (Up, PgUp, Alt+letter, a character
                 // that code page 437 lacks, ...)
  kIgnored,      // keys that yield no character and do nothing
  kInputEnded,   // no key: standard input has ended, and no key will come
};

struct Key {
  KeyCode code;
  std::uint8_t byte = 0;  // for kCharacter
  friend bool operator==(const Key&, const Key&) = default;
};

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
