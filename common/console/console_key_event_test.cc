/*
 * Checks key_of_event against tables of recorded console events, each built in the order key-down
 * flag, repeat count, virtual key, character, control-key state. expect_cases runs each table and
 * reports the case's description with both results on a mismatch. The final test does not list
 * expected keys; it builds the xterm sequence for each named key under all eight modifier choices
 * and requires decode_key to give the same key, so the console and terminal paths cannot drift
 * apart.
 */
#include "common/console/console_key_event.h"

#include <gtest/gtest.h>

#include <string>

#include "common/console/key_decoder.h"

namespace felt {
namespace {

// Left Ctrl and left Alt stand for both sides, because key_of_event folds left and right into one
// flag; only the right-Ctrl case below covers the other bit.
constexpr std::uint32_t kCtrl = kHeldLeftCtrl;
constexpr std::uint32_t kAlt = kHeldLeftAlt;
constexpr std::uint32_t kShift = kHeldShift;
// key_of_event takes Alt together with Ctrl as AltGr, so events with these bits go through
// character_key instead of being refused or ignored as Alt alone would be.
constexpr std::uint32_t kAltGr = kHeldLeftCtrl | kHeldRightAlt;  // as the console reports it
// key_of_event never reads this flag, so a case with it and one without must give the same key, as
// Enter and keypad Enter do.
constexpr std::uint32_t kGrey = kEnhancedKey;

// The code prints as its enum ordinal, so 'a' shows as "code 0 byte 97", kCharacter being the
// first enumerator.
std::string show(const std::optional<Key>& key) {
  if (!key) return "no key";
  return "code " + std::to_string(static_cast<int>(key->code)) + " byte " +
         std::to_string(key->byte);
}

// One recorded event, its description and the expected result; nullopt means the event is no key
// at all.
struct EventCase {
  const char* what;
  ConsoleKeyEvent event;
  std::optional<Key> key;
};

// EXPECT_EQ does not stop the test, so every case of a table is tried and each failure is reported
// with its own description.
void expect_cases(const EventCase* begin, const EventCase* end) {
  for (const EventCase* c = begin; c != end; ++c) {
    std::optional<Key> got = key_of_event(c->event);
    EXPECT_EQ(got, c->key) << c->what << "\nexpected " << show(c->key) << "\nactual   "
                           << show(got);
  }
}

// code() leaves byte at 0, the same value key_of_event leaves for every code but kCharacter, so
// the defaulted == compares them correctly.
Key character(std::uint8_t byte) { return {KeyCode::kCharacter, byte}; }
Key code(KeyCode key_code) { return {key_code}; }

// Events as a console records them: the virtual key, the character it
// yields, the control-key state (Num Lock on in some, which changes nothing).
TEST(KeyOfEvent, RecordedEditingAndCursorKeys) {
  // Keypad 5 without Num Lock has neither a named key nor a character, so it reaches the
  // character-0 branch and gives kIgnored. F13 is within the F1 to F24 range and reaches
  // function_key as 13, which must refuse it as a terminal's F13 is refused.
  const EventCase cases[] = {
      {"Left", {true, 1, vk::kLeft, 0, kGrey}, code(KeyCode::kLeft)},
      {"Right", {true, 1, vk::kRight, 0, kGrey | kNumLockOn}, code(KeyCode::kRight)},
      {"Shift+Left", {true, 1, vk::kLeft, 0, kGrey | kShift}, code(KeyCode::kLeft)},
      {"Ctrl+Left", {true, 1, vk::kLeft, 0, kGrey | kCtrl}, code(KeyCode::kWordLeft)},
      {"Ctrl+Right (right Ctrl)",
       {true, 1, vk::kRight, 0, kGrey | kHeldRightCtrl},
       code(KeyCode::kWordRight)},
      {"Alt+Left", {true, 1, vk::kLeft, 0, kGrey | kAlt}, code(KeyCode::kIgnored)},
      {"Up", {true, 1, vk::kUp, 0, kGrey}, code(KeyCode::kRefused)},
      {"Down", {true, 1, vk::kDown, 0, kGrey}, code(KeyCode::kRefused)},
      {"PgUp", {true, 1, vk::kPrior, 0, kGrey}, code(KeyCode::kRefused)},
      {"PgDn", {true, 1, vk::kNext, 0, kGrey}, code(KeyCode::kRefused)},
      {"Ctrl+PgDn", {true, 1, vk::kNext, 0, kGrey | kCtrl}, code(KeyCode::kRefused)},
      {"Home", {true, 1, vk::kHome, 0, kGrey}, code(KeyCode::kHome)},
      {"Ctrl+Home", {true, 1, vk::kHome, 0, kGrey | kCtrl}, code(KeyCode::kRefused)},
      {"End", {true, 1, vk::kEnd, 0, kGrey}, code(KeyCode::kEnd)},
      {"Ctrl+End", {true, 1, vk::kEnd, 0, kGrey | kCtrl}, code(KeyCode::kEraseToEnd)},
      {"Ins", {true, 1, vk::kInsert, 0, kGrey}, code(KeyCode::kInsert)},
      {"Del", {true, 1, vk::kDelete, 0, kGrey}, code(KeyCode::kDelete)},
      {"keypad 7 without Num Lock is Home", {true, 1, vk::kHome, 0, 0}, code(KeyCode::kHome)},
      {"keypad 7 with Num Lock", {true, 1, 0x67, u'7', kNumLockOn}, character('7')},
      {"keypad 5 without Num Lock", {true, 1, 0x0C, 0, 0}, code(KeyCode::kIgnored)},
      {"Backspace", {true, 1, vk::kBack, 8, 0}, code(KeyCode::kBackspace)},
      {"Ctrl+Backspace yields 127", {true, 1, vk::kBack, 127, kCtrl}, code(KeyCode::kBackspace)},
      {"Alt+Backspace", {true, 1, vk::kBack, 8, kAlt}, code(KeyCode::kIgnored)},
      {"Enter", {true, 1, vk::kReturn, 13, 0}, code(KeyCode::kEnter)},
      {"keypad Enter", {true, 1, vk::kReturn, 13, kGrey}, code(KeyCode::kEnter)},
      {"Ctrl+Enter yields a line feed",
       {true, 1, vk::kReturn, 10, kCtrl},
       code(KeyCode::kLeaveInsert)},
      {"Esc", {true, 1, vk::kEscape, 27, 0}, code(KeyCode::kEsc)},
      {"Tab", {true, 1, vk::kTab, 9, 0}, code(KeyCode::kTab)},
      {"Shift+Tab", {true, 1, vk::kTab, 9, kShift}, code(KeyCode::kRefused)},
      {"F1", {true, 1, vk::kF1, 0, 0}, code(KeyCode::kFunction)},
      {"F12", {true, 1, 0x7B, 0, 0}, code(KeyCode::kFunction)},
      {"Shift+F5", {true, 1, 0x74, 0, kShift}, code(KeyCode::kRefused)},
      {"Ctrl+F1", {true, 1, vk::kF1, 0, kCtrl}, code(KeyCode::kRefused)},
      {"Alt+F10", {true, 1, 0x79, 0, kAlt}, code(KeyCode::kRefused)},
      {"F13", {true, 1, 0x7C, 0, 0}, code(KeyCode::kRefused)},
      {"Ctrl+Break", {true, 1, vk::kCancel, 0, kCtrl | kGrey}, code(KeyCode::kBreak)},
      {"Pause", {true, 1, vk::kPause, 0, 0}, code(KeyCode::kIgnored)},
      {"the menu key", {true, 1, 0x5D, 0, kGrey}, code(KeyCode::kIgnored)},
  };
  expect_cases(std::begin(cases), std::end(cases));
}

// The virtual key is the letter and the character is its control byte, so key_for_byte's table
// decides: Ctrl+C yields byte 3, and entry 3 is kBreak. Without Alt held, the Alt branch is never
// taken. Ctrl+1 yields character 0 and so gives kIgnored.
TEST(KeyOfEvent, RecordedControlKeyTwins) {
  const EventCase cases[] = {
      {"Ctrl+C", {true, 1, 'C', 3, kCtrl}, code(KeyCode::kBreak)},
      {"Ctrl+B", {true, 1, 'B', 2, kCtrl}, code(KeyCode::kWordLeft)},
      {"Ctrl+F", {true, 1, 'F', 6, kCtrl}, code(KeyCode::kWordRight)},
      {"Ctrl+K", {true, 1, 'K', 11, kCtrl}, code(KeyCode::kHome)},
      {"Ctrl+N", {true, 1, 'N', 14, kCtrl}, code(KeyCode::kEnd)},
      {"Ctrl+E", {true, 1, 'E', 5, kCtrl}, code(KeyCode::kEraseToEnd)},
      {"Ctrl+U", {true, 1, 'U', 21, kCtrl}, code(KeyCode::kEsc)},
      {"Ctrl+R", {true, 1, 'R', 18, kCtrl}, code(KeyCode::kInsert)},
      {"Ctrl+I", {true, 1, 'I', 9, kCtrl}, code(KeyCode::kTab)},
      {"Ctrl+J", {true, 1, 'J', 10, kCtrl}, code(KeyCode::kLeaveInsert)},
      {"Ctrl+T", {true, 1, 'T', 20, kCtrl}, code(KeyCode::kKeyLine)},
      {"Ctrl+H", {true, 1, 'H', 8, kCtrl}, code(KeyCode::kBackspace)},
      {"Ctrl+M", {true, 1, 'M', 13, kCtrl}, code(KeyCode::kEnter)},
      {"Ctrl+]", {true, 1, 0xDD, 0x1D, kCtrl}, code(KeyCode::kLeft)},
      {"Ctrl+backslash", {true, 1, 0xDC, 0x1C, kCtrl}, code(KeyCode::kRight)},
      {"Ctrl+G", {true, 1, 'G', 7, kCtrl}, code(KeyCode::kRefused)},
      {"Ctrl+L", {true, 1, 'L', 12, kCtrl}, code(KeyCode::kRefused)},
      {"Ctrl+^", {true, 1, '6', 0x1E, kCtrl | kShift}, code(KeyCode::kRefused)},
      {"Ctrl+_", {true, 1, 0xBD, 0x1F, kCtrl | kShift}, code(KeyCode::kRefused)},
      {"Ctrl+A puts byte 1", {true, 1, 'A', 1, kCtrl}, character(1)},
      {"Ctrl+@ yields nothing", {true, 1, '2', 0, kCtrl | kShift}, code(KeyCode::kIgnored)},
      {"Ctrl+1 yields nothing", {true, 1, '1', 0, kCtrl}, code(KeyCode::kIgnored)},
  };
  expect_cases(std::begin(cases), std::end(cases));
}

// A character below 128 goes through key_for_byte; above that, cp437_byte_for gives its byte (é ->
// 130) or nothing, which is kRefused. Alt alone with a letter or digit is refused; Alt+minus and
// Alt+Enter yield no letter or digit (13 is neither) and are ignored. The emoji's first half falls
// in 0xD800 to 0xDBFF and is refused; its second, in 0xDC00 to 0xDFFF, is no key.
TEST(KeyOfEvent, RecordedCharactersInCodePage437) {
  const EventCase cases[] = {
      {"a", {true, 1, 'A', u'a', 0}, character('a')},
      {"A with Shift", {true, 1, 'A', u'A', kShift}, character('A')},
      {"a with Caps Lock", {true, 1, 'A', u'A', 0x0080}, character('A')},
      {"blank", {true, 1, 0x20, u' ', 0}, character(' ')},
      {"e acute, French layout", {true, 1, '2', u'\u00e9', 0}, character(130)},
      {"sharp s, German layout", {true, 1, 0xDB, u'\u00df', 0}, character(225)},
      {"box corner from an input method", {true, 1, 0xE7, u'\u2554', 0}, character(201)},
      {"AltGr+Q gives @, German layout", {true, 1, 'Q', u'@', kAltGr}, character('@')},
      {"AltGr+E gives the euro, which code page 437 lacks",
       {true, 1, 'E', u'\u20ac', kAltGr},
       code(KeyCode::kRefused)},
      {"Ctrl+Alt+X with nothing on AltGr", {true, 1, 'X', 0, kAltGr}, code(KeyCode::kIgnored)},
      {"Alt+A", {true, 1, 'A', u'a', kAlt}, code(KeyCode::kRefused)},
      {"Alt+Shift+A", {true, 1, 'A', u'A', kAlt | kShift}, code(KeyCode::kRefused)},
      {"Alt+7", {true, 1, '7', u'7', kAlt}, code(KeyCode::kRefused)},
      {"Alt+minus", {true, 1, 0xBD, u'-', kAlt}, code(KeyCode::kIgnored)},
      {"Alt+Enter", {true, 1, vk::kReturn, 13, kAlt}, code(KeyCode::kIgnored)},
      {"Alt+0233 on the keypad: the release of Alt",
       {false, 1, vk::kMenu, u'\u00e9', 0},
       character(130)},
      {"an emoji's first half", {true, 1, 0xE7, 0xD83D, 0}, code(KeyCode::kRefused)},
      {"an emoji's second half", {true, 1, 0xE7, 0xDE00, 0}, std::nullopt},
  };
  expect_cases(std::begin(cases), std::end(cases));
}

// Only a release of Alt that carries a character is a key, which the release with character 0
// shows. Modifier and lock keys are rejected before any modifier is read; the right Shift case
// checks the kLeftShift to kRightAlt range rather than vk::kShift.
TEST(KeyOfEvent, ReleasesAndModifiersAloneAreNoKeys) {
  const EventCase cases[] = {
      {"a released", {false, 1, 'A', u'a', 0}, std::nullopt},
      {"Enter released", {false, 1, vk::kReturn, 13, 0}, std::nullopt},
      {"Alt released", {false, 1, vk::kMenu, 0, 0}, std::nullopt},
      {"Shift", {true, 1, vk::kShift, 0, kShift}, std::nullopt},
      {"Ctrl", {true, 1, vk::kControl, 0, kCtrl}, std::nullopt},
      {"Alt", {true, 1, vk::kMenu, 0, kAlt}, std::nullopt},
      {"AltGr", {true, 1, vk::kMenu, 0, kAltGr | kGrey}, std::nullopt},
      {"Caps Lock", {true, 1, vk::kCapital, 0, 0}, std::nullopt},
      {"Num Lock", {true, 1, vk::kNumLock, 0, kGrey}, std::nullopt},
      {"Scroll Lock", {true, 1, vk::kScrollLock, 0, 0}, std::nullopt},
      {"Windows key", {true, 1, vk::kLeftWindows, 0, kGrey}, std::nullopt},
      {"right Shift by its own code", {true, 1, 0xA1, 0, kShift}, std::nullopt},
  };
  expect_cases(std::begin(cases), std::end(cases));
}

// Every cursor, editing and function key with every choice of Shift, Alt
// and Ctrl acts as the sequence an xterm sends for it on Linux.
TEST(KeyOfEvent, NamedKeysActAsTheirTerminalSequences) {
  // One named key and the xterm sequence that stands for it, split around the modifier parameter.
  struct Named {
    std::uint16_t virtual_key;
    std::string prefix;  // the sequence up to its modifier parameter
    char final_byte;
  };
  const Named keys[] = {
      {vk::kLeft, "\x1b[1;", 'D'},   {vk::kRight, "\x1b[1;", 'C'},  {vk::kUp, "\x1b[1;", 'A'},
      {vk::kDown, "\x1b[1;", 'B'},   {vk::kHome, "\x1b[1;", 'H'},   {vk::kEnd, "\x1b[1;", 'F'},
      {vk::kInsert, "\x1b[2;", '~'}, {vk::kDelete, "\x1b[3;", '~'}, {vk::kPrior, "\x1b[5;", '~'},
      {vk::kNext, "\x1b[6;", '~'},   {vk::kF1, "\x1b[1;", 'P'},     {0x73, "\x1b[1;", 'S'},
      {0x74, "\x1b[15;", '~'},       {0x78, "\x1b[20;", '~'},       {0x7B, "\x1b[24;", '~'},
  };
  // Bit 0 is Shift, bit 1 Alt and bit 2 Ctrl, the same bits xterm puts in its parameter minus one;
  // bits 5 on Left builds "\x1b[1;6D", Shift with Ctrl.
  for (const Named& named : keys) {
    for (int bits = 0; bits < 8; ++bits) {
      std::uint32_t held = kGrey;
      if (bits & 1) held |= kShift;
      if (bits & 2) held |= kAlt;
      if (bits & 4) held |= kCtrl;
      std::string sequence = named.prefix + std::to_string(1 + bits) + named.final_byte;
      // With more_may_come false the whole sequence is given, so decode_key always completes it
      // and only the key is compared.
      Key from_terminal = decode_key(sequence, false, false).key;
      // The console event carries the enhanced-key flag and no character, as the recorded cursor
      // and editing keys above do.
      std::optional<Key> from_console = key_of_event({true, 1, named.virtual_key, 0, held});
      EXPECT_EQ(from_console, from_terminal)
          << "key " << named.virtual_key << " modifiers " << bits << "\nterminal "
          << show(from_terminal) << "\nconsole  " << show(from_console);
    }
  }
}

}  // namespace
}  // namespace felt
