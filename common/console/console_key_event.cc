#include "common/console/console_key_event.h"

#include "common/chars/cp437.h"
#include "common/console/key_decoder.h"
#include "common/console/named_keys.h"

namespace felt {
namespace {

bool is_modifier_or_lock(std::uint16_t key) {
  return key == vk::kShift || key == vk::kControl || key == vk::kMenu || key == vk::kCapital ||
         key == vk::kNumLock || key == vk::kScrollLock || key == vk::kLeftWindows ||
         key == vk::kRightWindows || (key >= vk::kLeftShift && key <= vk::kRightAlt);
}

bool is_letter_or_digit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// The key that yields `c`, as the same byte from a terminal would be.
std::optional<Key> character_key(char16_t c) {
  // A character outside the Basic Multilingual Plane: code page 437 has none
  // of them, so its first half sounds the bell once and its second is no key.
  if (c >= 0xDC00 && c <= 0xDFFF) return std::nullopt;
  if (c >= 0xD800 && c <= 0xDBFF) return Key{KeyCode::kRefused};
  if (c == 127) return Key{KeyCode::kBackspace};
  if (c < 128) return key_for_byte(static_cast<std::uint8_t>(c));
  std::optional<std::uint8_t> byte = cp437_byte_for(c);
  if (!byte) return Key{KeyCode::kRefused};
  return Key{KeyCode::kCharacter, *byte};
}

std::optional<NamedKey> named_key_of(std::uint16_t key) {
  switch (key) {
    case vk::kInsert:
      return NamedKey::kInsert;
    case vk::kDelete:
      return NamedKey::kDelete;
    case vk::kHome:
      return NamedKey::kHome;
    case vk::kEnd:
      return NamedKey::kEnd;
    case vk::kPrior:
      return NamedKey::kPageUp;
    case vk::kNext:
      return NamedKey::kPageDown;
    case vk::kUp:
      return NamedKey::kUp;
    case vk::kDown:
      return NamedKey::kDown;
    case vk::kLeft:
      return NamedKey::kLeft;
    case vk::kRight:
      return NamedKey::kRight;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<Key> key_of_event(const ConsoleKeyEvent& event) {
  std::uint16_t key = event.virtual_key;
  if (!event.key_down) {
    // A character typed as Alt with digits on the numeric keypad comes with
    // the release of Alt; every other release is no key.
    if (key == vk::kMenu && event.character != 0) return character_key(event.character);
    return std::nullopt;
  }
  if (is_modifier_or_lock(key)) return std::nullopt;
  Modifiers held;
  held.shift = (event.control_keys & kHeldShift) != 0;
  held.alt = (event.control_keys & (kHeldLeftAlt | kHeldRightAlt)) != 0;
  held.ctrl = (event.control_keys & (kHeldLeftCtrl | kHeldRightCtrl)) != 0;
  if (key == vk::kCancel) return Key{KeyCode::kBreak};
  if (std::optional<NamedKey> named = named_key_of(key)) return named_key(*named, held);
  if (key >= vk::kF1 && key <= vk::kF24) return function_key(key - vk::kF1 + 1, held);
  // Backspace yields 127 with Ctrl, which is still Backspace; with Alt it
  // does nothing, as Alt with any key that yields no letter or digit.
  if (key == vk::kBack) return Key{held.alt ? KeyCode::kIgnored : KeyCode::kBackspace};
  if (key == vk::kTab && held.shift) return Key{KeyCode::kRefused};
  char16_t c = event.character;
  if (c == 0) return Key{KeyCode::kIgnored};
  // Alt with Ctrl is AltGr, which yields the characters of its layout; Alt
  // alone with a letter or digit is refused and with anything else does
  // nothing.
  if (held.alt && !held.ctrl) {
    return Key{is_letter_or_digit(c) ? KeyCode::kRefused : KeyCode::kIgnored};
  }
  return character_key(c);
}

}  // namespace felt
