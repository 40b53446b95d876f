// The text item writer: output statements that turn strings and numbers
// into the bytes of one line, in print style or write style, on a numbered
// channel or the console.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/failures/call_site.h"

namespace felt {

// What follows an item within its statement.
enum class Separator {
  kComma,      // print style: blanks to the next 14-column print zone; write style: ","
  kSemicolon,  // print style: nothing; write style: ","
  kEnd,        // CR LF; the statement is over
};

// Begins a statement on numbered channel `number` (1 to 255), in print
// style. Raises "Bad file name or number" for a number out of range or not
// open, "Bad file mode" for a channel open for input.
void select_channel(int number, CallSite site = CallSite::current());

// Switches the statement in progress to write style: strings in double
// quotes, numbers without blanks, a comma between items.
void use_write_style();

// Writes one item and its separator to the statement's target (the console
// when no channel was selected). After `Separator::kEnd` the target is the
// console again and the style print style. May raise the write-out failures
// of the channel ("Disk full", ...), possibly for bytes of earlier items.
// Each item is a call of its own: it notes `site`, so that a write-out
// that fails while it is written shows where the item was put.
//   print style: "abc" -> abc; int16 1 -> " 1 "; float -250 -> "-250 "
//   write style: "abc" -> "abc" in quotes; 1000 -> 1000; -7 -> -7
void put_item(std::string_view text, Separator separator, CallSite site = CallSite::current());
void put_item(std::int16_t value, Separator separator, CallSite site = CallSite::current());
void put_item(float value, Separator separator, CallSite site = CallSite::current());

}  // namespace felt
