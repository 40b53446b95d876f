// The field reader: a read statement takes values one field at a time from a
// channel open for input. Reading is by fields, never by lines: each read
// leaves the channel just behind its field (and behind the blanks, comma or
// line end that follow it), and nothing but that position survives the
// statement. A statement runs as
//   begin_read(2);
//   Text name = read_text_field();
//   float score = read_number_field();
//   end_read();
#pragma once

#include "common/failures/call_site.h"
#include "common/texts/text_store.h"

namespace felt {

// Begins a read statement on channel `channel_number` and notes `site` as
// the running call. Raises "Bad file name or number" for a number outside
// 1 to 255 or a channel that is not open, and "Input past end of file" for
// a channel open for output.
void begin_read(int channel_number, CallSite site = CallSite::current());

// The next field read as text, by the text value rule:
//   ` 1 \r\n`            -> "1"
//   `"a, b" ,x`          -> "a, b" (the next read begins at x)
//   `ab\ncd\n` (LF only) -> "abcd" (lone line feeds are dropped)
// Raises "Input past end of file" when nothing but blanks stands before the
// end of data, and "Out of string space" when the field does not fit in the
// text store.
Text read_text_field();

// The next field read as a number: its raw text, up to a blank, a comma or
// a carriage return, goes whole to `scan_single`, and whatever the scanner
// leaves is dropped: `12-10-2024\r\n` -> 12, `"7"` -> 0, `` (empty) -> 0.
// Raises what `read_text_field` raises and the scanner's "Overflow" and
// "Type mismatch".
float read_number_field();

// Ends the read statement. The channel stays where the last field left it:
// the rest of the line is the start of the next statement's first field.
void end_read();

}  // namespace felt
