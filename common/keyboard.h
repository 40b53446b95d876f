// Keys from standard input: from a terminal in raw mode, told apart by
// `decode_key`, or byte by byte from redirected input, each byte the key
// that yields it.
#pragma once

#include <optional>

#include "common/key_decoder.h"

namespace felt {

// Decides once whether standard input is a terminal; on a terminal switches
// it to raw mode, which the program frame puts back at every end. Later
// calls do nothing.
void keyboard_start();
bool keyboard_is_terminal();

// The next key. Waits at most `milliseconds` (-1: no limit) for a key on a
// terminal; nullopt when none came or a signal cut the wait short (the
// window changed size, say). Redirected input is read one byte per call,
// waiting as long as it takes. A break signal (SIGINT, SIGQUIT, SIGHUP)
// gives the kBreak key, the end of the input kInputEnded. Fails with
// "Device I/O error" when reading redirected input fails.
std::optional<Key> next_key(int milliseconds);

// Drops every key typed but not yet taken.
void discard_typed_ahead();

// Forgets the start, for tests that run a program twice in one process.
void keyboard_reset();

}  // namespace felt
