// Keys of the line editor from a console's key events (common/os/key_event.h):
// one rule on every platform, tested everywhere.
#pragma once

#include <cstdint>
#include <optional>

#include "common/console/key.h"
#include "common/os/key_event.h"

namespace felt {

// The key one press stands for, or nullopt for an event that is no key (a
// release, a modifier or lock key pressed on its own). The same keys as a
// terminal's sequences give:
//   Left -> kLeft, Ctrl+Left -> kWordLeft, Ctrl+End -> kEraseToEnd,
//   F5 -> kFunction, Shift+F5 -> kRefused, Up -> kRefused, Ctrl+Break and
//   Ctrl+C -> kBreak, Ctrl+] -> kLeft, Alt+A -> kRefused,
//   'a' -> character 97, 'é' -> character 130, '€' (none in code page 437)
//   -> kRefused, AltGr+Q giving '@' -> character 64.
// A character outside the Basic Multilingual Plane comes as two events (a
// surrogate pair): the first is refused, the second is no key. Alt+digits
// on the numeric keypad give their character with the release of Alt,
// which is then a key. `repeat_count` is left to the caller.
std::optional<Key> key_of_event(const ConsoleKeyEvent& event);

}  // namespace felt
