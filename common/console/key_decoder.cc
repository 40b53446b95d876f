#include "common/console/key_decoder.h"

#include <array>
#include <cassert>
#include <vector>

#include "common/chars/cp437.h"
#include "common/console/named_keys.h"

namespace felt {
namespace {

constexpr std::uint8_t kEscByte = 27;
// No key sequence that a terminal sends is longer; anything longer is noise
// that must not keep the editor waiting.
constexpr std::size_t kLongestSequence = 16;

// The control bytes 0 to 31 as keys: the twins of the editor's keys, a few
// that only sound the bell, and the rest typed characters (Ctrl+A puts
// byte 1 into the line, as any key that yields a character does).
constexpr std::array<KeyCode, 32> kControlKeys = {
    KeyCode::kIgnored,      // 0   Ctrl+@ yields nothing to put
    KeyCode::kCharacter,    // 1
    KeyCode::kWordLeft,     // 2   Ctrl+B
    KeyCode::kBreak,        // 3   Ctrl+C
    KeyCode::kCharacter,    // 4
    KeyCode::kEraseToEnd,   // 5   Ctrl+E
    KeyCode::kWordRight,    // 6   Ctrl+F
    KeyCode::kRefused,      // 7   Ctrl+G
    KeyCode::kBackspace,    // 8   Ctrl+H
    KeyCode::kTab,          // 9   Ctrl+I
    KeyCode::kLeaveInsert,  // 10  Ctrl+J
    KeyCode::kHome,         // 11  Ctrl+K
    KeyCode::kRefused,      // 12  Ctrl+L
    KeyCode::kEnter,        // 13  Ctrl+M
    KeyCode::kEnd,          // 14  Ctrl+N
    KeyCode::kCharacter,    // 15
    KeyCode::kCharacter,    // 16
    KeyCode::kCharacter,    // 17
    KeyCode::kInsert,       // 18  Ctrl+R
    KeyCode::kCharacter,    // 19
    KeyCode::kKeyLine,      // 20  Ctrl+T
    KeyCode::kEsc,          // 21  Ctrl+U
    KeyCode::kCharacter,    // 22
    KeyCode::kCharacter,    // 23
    KeyCode::kCharacter,    // 24
    KeyCode::kCharacter,    // 25
    KeyCode::kCharacter,    // 26
    KeyCode::kEsc,          // 27  Esc
    KeyCode::kRight,        // 28  Ctrl+backslash
    KeyCode::kLeft,         // 29  Ctrl+]
    KeyCode::kRefused,      // 30  Ctrl+^
    KeyCode::kRefused,      // 31  Ctrl+_
};

bool is_letter_or_digit(std::uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The modifier keys held with a cursor or function key, from xterm's
// parameter (1 + shift 1, alt 2, ctrl 4) or rxvt's final byte.
Modifiers modifiers_from_parameter(int parameter) {
  Modifiers held;
  if (parameter > 1) {
    int bits = parameter - 1;
    held.shift = (bits & 1) != 0;
    held.alt = (bits & 2) != 0;
    held.ctrl = (bits & 4) != 0;
  }
  return held;
}

// One key sequence after ESC [ or ESC O: numeric parameters and the final byte.
struct Sequence {
  std::uint8_t introducer;  // '[' or 'O'
  std::vector<int> parameters;
  bool private_marker;  // '<', '=', '>' or '?': a terminal's answer, no key
  std::uint8_t final_byte;
};

int parameter(const Sequence& sequence, std::size_t index, int fallback) {
  return index < sequence.parameters.size() && sequence.parameters[index] > 0
             ? sequence.parameters[index]
             : fallback;
}

// The key that a "~" sequence names by its number: ESC [ 3 ~ is Del.
Key tilde_key(int number, Modifiers held) {
  switch (number) {
    case 1:
    case 7:
      return named_key(NamedKey::kHome, held);
    case 4:
    case 8:
      return named_key(NamedKey::kEnd, held);
    case 2:
      return named_key(NamedKey::kInsert, held);
    case 3:
      return named_key(NamedKey::kDelete, held);
    case 5:
      return named_key(NamedKey::kPageUp, held);
    case 6:
      return named_key(NamedKey::kPageDown, held);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return function_key(number - 10, held);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return function_key(number - 11, held);
    case 23:
    case 24:
      return function_key(number - 12, held);
    case 25:
    case 26:
    case 28:
    case 29:
    case 31:
    case 32:
    case 33:
    case 34:
      return {KeyCode::kRefused};  // VT220 F13 to F20
    default:
      return {KeyCode::kIgnored};
  }
}

// The key that a sequence ending in a letter names: ESC [ D, ESC O D and
// ESC [ 1 ; 5 D are Left, the last with Ctrl.
Key letter_key(std::uint8_t final_byte, Modifiers held) {
  switch (final_byte) {
    case 'A':
      return named_key(NamedKey::kUp, held);
    case 'B':
      return named_key(NamedKey::kDown, held);
    case 'C':
      return named_key(NamedKey::kRight, held);
    case 'D':
      return named_key(NamedKey::kLeft, held);
    case 'H':
      return tilde_key(1, held);
    case 'F':
      return tilde_key(4, held);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return function_key(final_byte - 'P' + 1, held);
    case 'Z':
      return {KeyCode::kRefused};  // Shift+Tab
    case 'M':
      return {KeyCode::kEnter};  // keypad Enter in application mode
    case 'a':
    case 'b':
      return {KeyCode::kIgnored};  // rxvt Ctrl+Up, Ctrl+Down
    case 'c':
      return {KeyCode::kWordRight};  // rxvt Ctrl+Right
    case 'd':
      return {KeyCode::kWordLeft};  // rxvt Ctrl+Left
    default:
      return {KeyCode::kIgnored};
  }
}

Key key_of_sequence(const Sequence& sequence) {
  std::uint8_t final_byte = sequence.final_byte;
  if (sequence.private_marker) return {KeyCode::kIgnored};
  // rxvt's Ctrl+arrows; after ESC [ the same letters are other keys.
  if (final_byte >= 'a' && final_byte <= 'd' && sequence.introducer != 'O') {
    return {KeyCode::kIgnored};
  }
  if (final_byte == '~' || final_byte == '^' || final_byte == '$' || final_byte == '@') {
    Modifiers held = modifiers_from_parameter(parameter(sequence, 1, 1));
    held.ctrl = held.ctrl || final_byte == '^' || final_byte == '@';
    held.shift = held.shift || final_byte == '$' || final_byte == '@';
    return tilde_key(parameter(sequence, 0, 0), held);
  }
  // ESC [ 1 ; 5 C (xterm) or ESC [ 5 C (older terminals): the last
  // parameter is the modifier.
  int modifier =
      sequence.parameters.empty() ? 1 : parameter(sequence, sequence.parameters.size() - 1, 1);
  return letter_key(final_byte, modifiers_from_parameter(modifier));
}

// Reads the parameters and final byte of the sequence that begins at
// `bytes[start]`, just behind ESC [ or ESC O.
DecodedKey decode_sequence(std::string_view bytes, std::size_t start, bool more_may_come) {
  Sequence sequence{static_cast<std::uint8_t>(bytes[start - 1]), {}, false, 0};
  bool in_number = false;
  for (std::size_t i = start; i < bytes.size(); ++i) {
    auto c = static_cast<std::uint8_t>(bytes[i]);
    if (i >= kLongestSequence) return {{KeyCode::kIgnored}, i};
    if (c >= '0' && c <= '9') {
      if (!in_number) sequence.parameters.push_back(0);
      in_number = true;
      int& value = sequence.parameters.back();
      if (value < 1000) value = value * 10 + (c - '0');
      continue;
    }
    in_number = false;
    if (c == ';') {
      if (i == start || bytes[i - 1] == ';') sequence.parameters.push_back(0);
      continue;
    }
    // rxvt ends Shift+key sequences with '$', which the general grammar
    // would take for an intermediate byte.
    if ((c >= 0x40 && c <= 0x7E) || c == '$') {
      sequence.final_byte = c;
      return {key_of_sequence(sequence), i + 1};
    }
    if (c >= 0x3C && c <= 0x3F) sequence.private_marker = true;
    if (c >= 0x20 && c <= 0x3F) continue;  // other parameter or intermediate bytes
    // Not part of any sequence: drop what came so far, keep this byte.
    return {{KeyCode::kIgnored}, i};
  }
  if (more_may_come) return {{KeyCode::kIgnored}, 0};
  return {{KeyCode::kIgnored}, bytes.size()};
}

DecodedKey decode_escape(std::string_view bytes, bool more_may_come) {
  if (bytes.size() == 1) {
    if (more_may_come) return {{KeyCode::kEsc}, 0};
    return {{KeyCode::kEsc}, 1};
  }
  auto second = static_cast<std::uint8_t>(bytes[1]);
  if (second == '[') {
    // The Linux console sends F1 to F5 as ESC [ [ A to ESC [ [ E.
    if (bytes.size() >= 3 && bytes[2] == '[') {
      if (bytes.size() == 3) return {{KeyCode::kIgnored}, more_may_come ? 0u : 3u};
      auto letter = static_cast<std::uint8_t>(bytes[3]);
      if (letter >= 'A' && letter <= 'E') return {{KeyCode::kFunction}, 4};
      return {{KeyCode::kIgnored}, 3};
    }
    if (bytes.size() == 2 && !more_may_come) return {{KeyCode::kIgnored}, 2};  // Alt+[
    return decode_sequence(bytes, 2, more_may_come);
  }
  if (second == 'O') {
    if (bytes.size() == 2 && !more_may_come) return {{KeyCode::kRefused}, 2};  // Alt+O
    return decode_sequence(bytes, 2, more_may_come);
  }
  if (is_letter_or_digit(second)) return {{KeyCode::kRefused}, 2};   // Alt+letter or digit
  if (second > 32 && second < 127) return {{KeyCode::kIgnored}, 2};  // Alt+punctuation
  // ESC ESC, or ESC before a control byte or a character: the Esc key, and
  // what follows is a key of its own.
  return {{KeyCode::kEsc}, 1};
}

}  // namespace

DecodedKey decode_key(std::string_view bytes, bool utf8, bool more_may_come) {
  assert(!bytes.empty());
  auto first = static_cast<std::uint8_t>(bytes[0]);
  if (first == kEscByte) return decode_escape(bytes, more_may_come);
  // Terminals send 127 for the Backspace key.
  if (first == 127) return {{KeyCode::kBackspace}, 1};
  if (first < 128 || !utf8) return {key_for_byte(first), 1};
  Utf8Char character = decode_utf8(bytes);
  if (character.length == 0) {
    if (more_may_come) return {{KeyCode::kRefused}, 0};
    return {{KeyCode::kRefused}, bytes.size()};
  }
  if (!character.code_point) return {{KeyCode::kRefused}, 1};
  std::optional<std::uint8_t> byte = cp437_byte_for(*character.code_point);
  if (!byte) return {{KeyCode::kRefused}, character.length};
  return {{KeyCode::kCharacter, *byte}, character.length};
}

Key key_for_byte(std::uint8_t byte) {
  if (byte >= 32) return {KeyCode::kCharacter, byte};
  KeyCode code = kControlKeys[byte];
  return {code, code == KeyCode::kCharacter ? byte : std::uint8_t{0}};
}

}  // namespace felt
