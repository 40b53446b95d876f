// What the cursor, editing and function keys of a PC keyboard do in the line
// editor with the modifier keys held: one rule, whichever way the key was
// told (a terminal's escape sequence or a console's key event).
#pragma once

#include "common/console/key.h"

namespace felt {

// The modifier keys held with a key.
struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
  bool any() const { return shift || alt || ctrl; }
};

enum class NamedKey {
  kInsert,
  kDelete,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kUp,
  kDown,
  kLeft,
  kRight
};

// Shift alone changes none of them; with Ctrl, Left and Right go by words,
// End erases to the end, Home and PgDn are refused; Alt makes any of them
// do nothing:
//   Home -> kHome, Ctrl+End -> kEraseToEnd, Up -> kRefused, Alt+Left -> kIgnored.
Key named_key(NamedKey key, Modifiers held);

// F`number` (from 1): F1 to F12 do nothing (kFunction), and are refused with
// any modifier held; F13 and up, which keyboards give for shifted keys, are
// refused.
Key function_key(int number, Modifiers held);

}  // namespace felt
