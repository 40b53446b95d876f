// The text value rule: how a text value is taken from a run of characters,
// the raw text of a file field and a typed answer alike.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/failures/failures.h"
#include "common/texts/text_store.h"

namespace felt {

struct TextValue {
  enum class Next { kComma, kEnd, kOther };
  Text value;
  Next next;          // what follows the value and the blanks after it
  std::size_t where;  // position of that next character (run size at the end)
};

// Takes one text value from `run` starting at `start`:
//   "  abc  ,x"   -> "abc", next comma
//   "\"a, b\"  "  -> "a, b", next end (nothing is removed inside quotes)
//   "\"abc\"def"  -> "abc", next other
//   "\"abc"       -> "abc" (no closing quote: up to the end)
// Leading blanks, tabs and line feeds are passed over; an unquoted value
// loses its trailing blanks but keeps trailing tabs. Raises "Out of string
// space" for a value longer than the longest text, 32,767 bytes, or one
// the text store cannot hold: every text that enters from a file or a
// typed line comes this way.
TextValue take_text_value(std::string_view run, std::size_t start = 0);

// `value` as a text value: the check that take_text_value makes of every
// value it takes. Raises "Out of string space" beyond the longest text.
// Inline: the field reader makes every quoted field's value with it.
inline Text make_text_value(std::string_view value) {
  if (value.size() > kLongestText) raise_failure(kOutOfStringSpace);
  return make_text(value);
}

}  // namespace felt
