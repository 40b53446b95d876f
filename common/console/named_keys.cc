/*
 * Turns a named PC key and the modifiers held with it into the line editor's key code, and a
 * function key's number into kFunction or kRefused. Shift changes nothing in named_key, yet any()
 * counts it in function_key.
 */
#include "common/console/named_keys.h"

namespace felt {

Key named_key(NamedKey key, Modifiers held) {
  // Shift is not looked at here. Ctrl is tested before `plain`, so Ctrl wins even with Alt held:
  // Ctrl+Alt+Left gives kWordLeft.
  bool plain = !held.alt && !held.ctrl;
  switch (key) {
    case NamedKey::kHome:
      return {held.ctrl ? KeyCode::kRefused : plain ? KeyCode::kHome : KeyCode::kIgnored};
    case NamedKey::kEnd:
      return {held.ctrl ? KeyCode::kEraseToEnd : plain ? KeyCode::kEnd : KeyCode::kIgnored};
    case NamedKey::kInsert:
      return {plain ? KeyCode::kInsert : KeyCode::kIgnored};
    case NamedKey::kDelete:
      return {plain ? KeyCode::kDelete : KeyCode::kIgnored};
    case NamedKey::kPageUp:
    case NamedKey::kUp:
    case NamedKey::kDown:
      return {plain ? KeyCode::kRefused : KeyCode::kIgnored};
    case NamedKey::kPageDown:
      // PgDn alone or with Ctrl alone is refused; once Alt is held it gives kIgnored.
      return {plain || (held.ctrl && !held.alt) ? KeyCode::kRefused : KeyCode::kIgnored};
    case NamedKey::kLeft:
      return {held.ctrl ? KeyCode::kWordLeft : plain ? KeyCode::kLeft : KeyCode::kIgnored};
    case NamedKey::kRight:
      return {held.ctrl ? KeyCode::kWordRight : plain ? KeyCode::kRight : KeyCode::kIgnored};
  }
  return {KeyCode::kIgnored};
}

Key function_key(int number, Modifiers held) {
  // F13 and up are refused before the modifiers are looked at. Shift alone also refuses F1 to F12,
  // because any() counts it.
  if (number > 12) return {KeyCode::kRefused};
  return {held.any() ? KeyCode::kRefused : KeyCode::kFunction};
}

}  // namespace felt
