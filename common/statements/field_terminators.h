// Terminator passing: what the field reader passes over behind the byte
// that ended a field, so that the next read begins at the next field's
// first byte. Each rule lives here once, and every field, whatever took
// it, is passed through `pass_terminator`.
#pragma once

#include "common/files/channels.h"

namespace felt {

// A line end: after a carriage return that ended a field, one line feed
// right behind it belongs to the same line end; anything else is the next
// field's first byte.
//   `1\r\n2`   -> the next field is 2
//   `1\r2`     -> the next field is 2 (a carriage return alone ends a line)
//   `1\r\n\n2` -> the next field starts at the second line feed
inline void pass_line_end(Channel& channel) {
  // At end of data there is nothing to give back: pushing back does nothing.
  if (channel_take_byte(channel) != '\n') channel_push_back(channel);
}

// The separator behind the closing double quote of a quoted field or
// behind the blank that ended a number field: blanks, then at most one
// comma or one line end. Anything else, a line feed too, is the next
// field's first byte.
//   `"abc"  ,x`   -> the next field is x
//   `"abc"def,`   -> the next field is def
//   `"abc"\nx`    -> the next field starts at the line feed
//   `1   2`       -> the next number field is 2
//   `1 \r\n2`     -> the next field is 2
//   `1 ,,2`       -> the next field is empty, ended by the second comma
inline void pass_separator(Channel& channel) {
  for (;;) {
    const int c = channel_take_byte(channel);
    if (c == ',') return;
    if (c == ' ') continue;
    if (c == '\r') {
      pass_line_end(channel);
    } else {
      channel_push_back(channel);
    }
    return;
  }
}

// Passes what belongs to `terminator`, the byte that ended a field and has
// been taken with it, or kEndOfData when the data ended the field.
inline void pass_terminator(Channel& channel, int terminator) {
  if (terminator == '\r') {
    pass_line_end(channel);
  } else if (terminator == '"' || terminator == ' ') {
    // The closing double quote of a quoted field, or the blank that ended
    // a number field.
    pass_separator(channel);
  }
  // A comma is passed with its field, and nothing behind it: a comma at the
  // very end of the data leaves nothing more to read. End of data has
  // nothing behind it.
}

}  // namespace felt
