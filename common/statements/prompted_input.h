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
// the input ends before a line is complete, the text typed so far shown;
// its diagnostic names the answer by `answer_number` (the question's
// number in the dialogue, however often it was asked again) and says when
// the answer held a line feed, which ends no answer.
Text prompted_input(std::string_view prompt, int answer_number,
                    CallSite site = CallSite::current());

// That diagnostic's detail: "standard input ended inside answer 3", and
// "; answers end with a carriage return, not a line feed" when the answer
// held one.
std::string input_ended_detail(int answer_number, bool held_line_feed);

// The line editor alone: reads one line at the console's cursor and gives
// its bytes (0 to 255), the cursor left behind the line, no line end.
// `prompt` is what stands before the line, drawn again when the program was
// stopped and continued on a terminal. Sets `held_line_feed` when a line
// feed (Ctrl+J) came while the line was edited; leaves it alone otherwise.
std::string edit_typed_line(std::string_view prompt = "");
std::string edit_typed_line(std::string_view prompt, bool& held_line_feed);

}  // namespace felt
