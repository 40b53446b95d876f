// Prompted line input: a question on the console, one line typed and edited
// in reply, and the text value taken from it.
#pragma once

#include <string>
#include <string_view>

#include "common/failures/call_site.h"
#include "common/texts/text_store.h"

namespace felt {

// Writes `prompt`, a question mark and a blank, lets the user type one line
// with the line editor, and ends it with a line end. A line that holds a
// comma outside double quotes, or more than blanks after a quoted answer,
// is answered by an empty line, "Redo from start" on a line of its own, and
// the question again; otherwise gives the line's text value:
//   "  BBS  " -> "BBS", "\"a, b\"" -> "a, b", "" -> "".
// Ctrl+C, or a break signal while it waits, throws BreakRequest with the
// cursor behind the typed text. Fails with "Input past end of file" when
// the input ends before a line is complete, the text typed so far shown.
Text prompted_input(std::string_view prompt, CallSite site = CallSite::current());

// The line editor alone: reads one line at the console's cursor and gives
// its bytes (0 to 255), the cursor left behind the line, no line end.
// `prompt` is what stands before the line, drawn again when the program was
// stopped and continued on a terminal.
std::string edit_typed_line(std::string_view prompt = "");

}  // namespace felt
