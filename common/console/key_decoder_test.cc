/*
 * Checks `decode_key`, which takes the first key off the front of terminal bytes, and
 * `key_for_byte`, which turns one byte of redirected input into a key. Each decode case names the
 * bytes, the expected key and the count of bytes that key uses, where 0 means the decoder waits
 * for more. `expect_decodes` runs one case and prints both sides on failure.
 */
#include "common/console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace felt {
namespace {

// Writes ESC as a word, other control and non-ASCII bytes as \x with their decimal value
// (std::to_string), and the rest as they are: "\x1b[A" shows as "ESC [A" and byte 3 as "\x3 ".
std::string show(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 27) {
      out += "ESC ";
    } else if (c < 32 || c >= 127) {
      out += "\\x" + std::to_string(c) + " ";
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

struct DecodeCase {
  std::string bytes;
  Key key;
  std::size_t used;
};

// int{} and the casts print the byte and the enum code as numbers. Key and count are checked in
// one expectation so that one message shows both.
void expect_decodes(const DecodeCase& c, bool utf8, bool more_may_come) {
  DecodedKey got = decode_key(c.bytes, utf8, more_may_come);
  EXPECT_TRUE(got.key == c.key && got.used == c.used)
      << "bytes: " << show(c.bytes) << "\nexpected code " << static_cast<int>(c.key.code)
      << " byte " << int{c.key.byte} << " used " << c.used << "\nactual   code "
      << static_cast<int>(got.key.code) << " byte " << int{got.key.byte} << " used " << got.used;
}

// Keys the editor has no use for split between kRefused, which edit_step answers with the bell,
// and kIgnored, which it drops silently. More input may come in every case here, yet each whole
// sequence must still decode at once rather than wait.
TEST(DecodeKey, CursorAndEditingKeysOfCommonTerminals) {
  const DecodeCase cases[] = {
      {"\x1b[A", {KeyCode::kRefused}, 3},  // Up
      {"\x1bOB", {KeyCode::kRefused}, 3},  // Down, application mode
      {"\x1b[C", {KeyCode::kRight}, 3},
      {"\x1b[D", {KeyCode::kLeft}, 3},
      {"\x1bOD", {KeyCode::kLeft}, 3},
      {"\x1b[1;5C", {KeyCode::kWordRight}, 6},  // Ctrl+Right, xterm
      {"\x1b[1;5D", {KeyCode::kWordLeft}, 6},
      {"\x1b[5D", {KeyCode::kWordLeft}, 4},   // Ctrl+Left, older form
      {"\x1bOc", {KeyCode::kWordRight}, 3},   // Ctrl+Right, rxvt
      {"\x1b[1;2D", {KeyCode::kLeft}, 6},     // Shift+Left moves as Left
      {"\x1b[1;3D", {KeyCode::kIgnored}, 6},  // Alt+Left
      {"\x1b[1;5A", {KeyCode::kIgnored}, 6},  // Ctrl+Up
      {"\x1b[H", {KeyCode::kHome}, 3},
      {"\x1bOH", {KeyCode::kHome}, 3},
      {"\x1b[1~", {KeyCode::kHome}, 4},  // VT220
      {"\x1b[7~", {KeyCode::kHome}, 4},  // rxvt
      {"\x1b[F", {KeyCode::kEnd}, 3},
      {"\x1b[4~", {KeyCode::kEnd}, 4},
      {"\x1b[8~", {KeyCode::kEnd}, 4},
      {"\x1b[1;5F", {KeyCode::kEraseToEnd}, 6},  // Ctrl+End
      {"\x1b[4;5~", {KeyCode::kEraseToEnd}, 6},
      {"\x1b[8^", {KeyCode::kEraseToEnd}, 4},  // Ctrl+End, rxvt
      {"\x1b[1;5H", {KeyCode::kRefused}, 6},   // Ctrl+Home
      {"\x1b[2~", {KeyCode::kInsert}, 4},
      {"\x1b[3~", {KeyCode::kDelete}, 4},
      {"\x1b[3;5~", {KeyCode::kIgnored}, 6},   // Ctrl+Del
      {"\x1b[5~", {KeyCode::kRefused}, 4},     // PgUp
      {"\x1b[6~", {KeyCode::kRefused}, 4},     // PgDn
      {"\x1b[6;5~", {KeyCode::kRefused}, 6},   // Ctrl+PgDn
      {"\x1b[5;5~", {KeyCode::kIgnored}, 6},   // Ctrl+PgUp
      {"\x1b[Z", {KeyCode::kRefused}, 3},      // Shift+Tab
      {"\x1bOM", {KeyCode::kEnter}, 3},        // keypad Enter
      {"\x1b[200~", {KeyCode::kIgnored}, 6},   // unknown number
      {"\x1b[?1;2c", {KeyCode::kIgnored}, 7},  // a terminal's answer
  };
  for (const DecodeCase& c : cases) expect_decodes(c, true, true);
}

// Plain function keys give kFunction in each terminal's form. A modifier makes them kRefused,
// whether it comes as a ;2 style parameter, a digit after O, or a ^ or $ final byte.
TEST(DecodeKey, FunctionKeysWithAndWithoutModifiers) {
  const DecodeCase cases[] = {
      {"\x1bOP", {KeyCode::kFunction}, 3},     // F1 xterm
      {"\x1bOS", {KeyCode::kFunction}, 3},     // F4
      {"\x1b[11~", {KeyCode::kFunction}, 5},   // F1 VT220
      {"\x1b[15~", {KeyCode::kFunction}, 5},   // F5
      {"\x1b[17~", {KeyCode::kFunction}, 5},   // F6
      {"\x1b[21~", {KeyCode::kFunction}, 5},   // F10
      {"\x1b[24~", {KeyCode::kFunction}, 5},   // F12
      {"\x1b[[A", {KeyCode::kFunction}, 4},    // F1 Linux console
      {"\x1b[[E", {KeyCode::kFunction}, 4},    // F5 Linux console
      {"\x1b[1;2P", {KeyCode::kRefused}, 6},   // Shift+F1
      {"\x1b[1;5Q", {KeyCode::kRefused}, 6},   // Ctrl+F2
      {"\x1bO3R", {KeyCode::kRefused}, 4},     // Alt+F3, old xterm
      {"\x1b[15;2~", {KeyCode::kRefused}, 7},  // Shift+F5
      {"\x1b[24;3~", {KeyCode::kRefused}, 7},  // Alt+F12
      {"\x1b[11^", {KeyCode::kRefused}, 5},    // Ctrl+F1, rxvt
      {"\x1b[23$", {KeyCode::kRefused}, 5},    // Shift+F11, rxvt
      {"\x1b[25~", {KeyCode::kRefused}, 5},    // F13 = Shift+F3 on a VT220
  };
  for (const DecodeCase& c : cases) expect_decodes(c, true, true);
}

// The split literals keep a and 7 out of the \x1b hex escape, which would take every hex digit
// after it. ESC before ESC or Enter is a lone Esc of 1 byte. A sequence cut off by Ctrl+C uses
// only its first 5 bytes, so the Ctrl+C is left for the next call.
TEST(DecodeKey, SingleBytesAndAltKeys) {
  const DecodeCase cases[] = {
      {"a", {KeyCode::kCharacter, 'a'}, 1},
      {"\x7f", {KeyCode::kBackspace}, 1},
      {"\x08", {KeyCode::kBackspace}, 1},
      {"\r", {KeyCode::kEnter}, 1},
      {"\n", {KeyCode::kLeaveInsert}, 1},
      {"\t", {KeyCode::kTab}, 1},
      {"\x03", {KeyCode::kBreak}, 1},
      {"\x15", {KeyCode::kEsc}, 1},           // Ctrl+U
      {"\x01", {KeyCode::kCharacter, 1}, 1},  // Ctrl+A yields byte 1
      {"\x1b"
       "a",
       {KeyCode::kRefused},
       2},  // Alt+A
      {"\x1b"
       "7",
       {KeyCode::kRefused},
       2},                                       // Alt+7
      {"\x1b.", {KeyCode::kIgnored}, 2},         // Alt+.
      {"\x1b\x1b[D", {KeyCode::kEsc}, 1},        // Esc, then Left
      {"\x1b\r", {KeyCode::kEsc}, 1},            // Esc, then Enter
      {"\x1b[1;5\x03", {KeyCode::kIgnored}, 5},  // cut off by Ctrl+C, which stays
  };
  for (const DecodeCase& c : cases) expect_decodes(c, true, true);
}

// With more to come, a lone ESC, a sequence prefix and a UTF-8 lead byte use 0 bytes. With nothing
// to come they settle: ESC is Esc, ESC [ and ESC O act as Alt keys, a cut-off sequence is dropped
// whole and a lone lead byte is refused.
TEST(DecodeKey, LoneEscWaitsForMoreUnlessNothingFollows) {
  const DecodeCase waiting[] = {
      {"\x1b", {KeyCode::kEsc}, 0},       {"\x1b[", {KeyCode::kIgnored}, 0},
      {"\x1bO", {KeyCode::kIgnored}, 0},  {"\x1b[1;", {KeyCode::kIgnored}, 0},
      {"\x1b[[", {KeyCode::kIgnored}, 0}, {"\xc3", {KeyCode::kRefused}, 0},
  };
  for (const DecodeCase& c : waiting) {
    // Only the count is checked; the keys listed in `waiting` are never compared.
    EXPECT_EQ(decode_key(c.bytes, true, true).used, 0u) << show(c.bytes);
  }
  const DecodeCase settled[] = {
      {"\x1b", {KeyCode::kEsc}, 1},        {"\x1b[", {KeyCode::kIgnored}, 2},  // Alt+[
      {"\x1bO", {KeyCode::kRefused}, 2},                                       // Alt+O
      {"\x1b[1;", {KeyCode::kIgnored}, 4},  // a cut-off sequence is dropped whole
      {"\xc3", {KeyCode::kRefused}, 1},
  };
  for (const DecodeCase& c : settled) expect_decodes(c, true, false);
}

TEST(DecodeKey, OverlongNoiseDoesNotKeepTheEditorWaiting) {
  // An ESC [ followed by 40 digits never ends. The decoder must still use some of it, or a caller
  // waiting for a whole key would wait forever.
  std::string noise = "\x1b[" + std::string(40, '1');
  DecodedKey got = decode_key(noise, true, true);
  EXPECT_EQ(got.key.code, KeyCode::kIgnored);
  EXPECT_GT(got.used, 0u);
  EXPECT_LE(got.used, noise.size());
}

// With UTF-8, a character becomes its code page 437 byte, and one outside the page is refused with
// all its bytes used. A stray byte, or a lead byte before a non-continuation byte, uses 1 byte, so
// the ( is decoded next. Without UTF-8, each byte is a character by itself.
TEST(DecodeKey, Utf8CharactersBecomeCodePage437Bytes) {
  const DecodeCase utf8[] = {
      {"\xc3\xa9", {KeyCode::kCharacter, 130}, 2},      // é
      {"\xc3\x87", {KeyCode::kCharacter, 128}, 2},      // Ç
      {"\xe2\x96\x91", {KeyCode::kCharacter, 176}, 3},  // ░
      {"\xc2\xa0", {KeyCode::kCharacter, 255}, 2},      // no-break space
      {"\xe2\x82\xac", {KeyCode::kRefused}, 3},         // € is not in the code page
      {"\xf0\x9f\x98\x80", {KeyCode::kRefused}, 4},     // nor is an emoji
      {"\xff", {KeyCode::kRefused}, 1},                 // not UTF-8 at all
      {"\xc3(", {KeyCode::kRefused}, 1},                // broken: the ( stays
  };
  for (const DecodeCase& c : utf8) expect_decodes(c, true, true);
  // A terminal without UTF-8 sends the code page's bytes themselves.
  expect_decodes({"\x82", {KeyCode::kCharacter, 130}, 1}, false, true);
  expect_decodes({"\xc3\xa9", {KeyCode::kCharacter, 0xc3}, 1}, false, true);
}

// Redirected bytes carry no sequences, so control bytes themselves stand for editing keys: 2 and 6
// move by words, 11 and 14 go home and to the end, and 21 and 27 are Esc. Unlike decode_key, this
// maps 127 to a plain character, not Backspace.
TEST(KeyForByte, RedirectedBytesActAsTheKeysThatYieldThem) {
  struct ByteCase {
    int byte;
    Key key;
  };
  const ByteCase cases[] = {
      {0, {KeyCode::kIgnored}},
      {1, {KeyCode::kCharacter, 1}},
      {2, {KeyCode::kWordLeft}},
      {3, {KeyCode::kBreak}},
      {5, {KeyCode::kEraseToEnd}},
      {6, {KeyCode::kWordRight}},
      {7, {KeyCode::kRefused}},
      {8, {KeyCode::kBackspace}},
      {9, {KeyCode::kTab}},
      {10, {KeyCode::kLeaveInsert}},
      {11, {KeyCode::kHome}},
      {12, {KeyCode::kRefused}},
      {13, {KeyCode::kEnter}},
      {14, {KeyCode::kEnd}},
      {18, {KeyCode::kInsert}},
      {20, {KeyCode::kKeyLine}},
      {21, {KeyCode::kEsc}},
      {26, {KeyCode::kCharacter, 26}},
      {27, {KeyCode::kEsc}},
      {28, {KeyCode::kRight}},
      {29, {KeyCode::kLeft}},
      {30, {KeyCode::kRefused}},
      {31, {KeyCode::kRefused}},
      {32, {KeyCode::kCharacter, 32}},
      {127, {KeyCode::kCharacter, 127}},
      {130, {KeyCode::kCharacter, 130}},
      {255, {KeyCode::kCharacter, 255}},
  };
  for (const ByteCase& c : cases) {
    Key got = key_for_byte(static_cast<std::uint8_t>(c.byte));
    EXPECT_TRUE(got == c.key) << "byte " << c.byte << ": expected code "
                              << static_cast<int>(c.key.code) << ", got code "
                              << static_cast<int>(got.code) << " byte " << int{got.byte};
  }
}

}  // namespace
}  // namespace felt
