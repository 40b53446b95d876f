// Keys from standard input: from a terminal in raw mode, told apart by
// `decode_key`; from a console's key events (Windows), by `key_of_event`;
// or byte by byte from redirected input, each byte the key that yields it.
#pragma once

#include <optional>

#include "common/console/key_decoder.h"

namespace felt {

// Decides once whether standard input is a terminal; on a terminal switches
// it to raw mode, which the program frame puts back at every end, and, when
// standard output is a terminal too, takes the console's column from the
// terminal. Later calls do nothing.
void keyboard_start();

// The next key. Waits at most `milliseconds` (-1: no limit) for a key on a
// terminal; nullopt when none came or a signal cut the wait short (the
// window changed size, say). Redirected input is read one byte per call,
// waiting as long as it takes. A break signal (SIGINT, SIGQUIT, SIGHUP)
// gives the kBreak key, the end of the input kInputEnded. Fails with
// "Device I/O error" when reading redirected input fails.
std::optional<Key> next_key(int milliseconds);

// Asks the terminal where its cursor stands, when standard input and output
// are both terminals, and waits up to 100 ms for the answer; keys typed
// meanwhile are kept. A console that can tell it without an escape
// sequence is not asked. Gives the column counted from 0, or nullopt without
// an answer. An answer that comes later is dropped from the keys.
std::optional<int> ask_cursor_column();

// Drops every key typed but not yet taken.
void discard_typed_ahead();

// Forgets the start, for tests that run a program twice in one process.
void keyboard_reset();

}  // namespace felt
