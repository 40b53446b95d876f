// The keys of the line editor: what each key does, however it was told (a
// terminal's bytes, redirected input or a console's key events).
#pragma once

#include <cstdint>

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

}  // namespace felt
