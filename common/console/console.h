// Console output: standard output as a screen (when it is a terminal) or as
// a plain byte stream (when it is redirected). Decided once at start.
#pragma once

#include <cstdint>
#include <string_view>

namespace felt {

// Looks at standard output once: terminal or not, UTF-8 or not, its width.
void console_start();

// Writes the bytes in order, with no fit rule. On a terminal a printable
// byte (32 to 255) takes one column and wraps after the last one; on a
// UTF-8 terminal bytes 128 to 255 are shown as their code page 437
// characters. Redirected, every byte passes unchanged, each one counts as a
// column and no line is ever broken; the only carriage return the console
// writes is `console_line_end`'s, which a line feed follows, so redirected
// output ends its lines as files do.
void console_write_text(std::string_view bytes);
void console_write_byte(std::uint8_t byte);
// Carriage return and line feed, on a terminal and redirected alike.
void console_line_end();
// The console's column counted from 0: the cursor's column on a terminal,
// the bytes written since the last line end when redirected.
int console_column();

// On a terminal: true when the last byte filled the row's last column, so
// that the cursor waits to move to the next row with the next byte.
bool console_row_filled();

// The screen's width in columns: the terminal's, 80 when it cannot be read
// or output is redirected. Re-read after the window changed size.
int console_width();
bool console_is_terminal();
bool console_shows_utf8();

// Takes `column` (from 0) as the cursor's column, as the terminal told it.
void console_set_column(int column);

// For the line editor, which moves the cursor itself: writes bytes that are
// already in the terminal's encoding (escape sequences included) and then
// takes `column` as the cursor's column.
void console_write_raw(std::string_view bytes, int column);

}  // namespace felt
