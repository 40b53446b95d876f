/*
 * Each function records its call site, checks its arguments and raises a failure before any text
 * is made, so a refused call takes nothing from the text store. On success it returns a new Text,
 * and the arguments are left unchanged.
 */
#include "common/texts/string_functions.h"

#include "common/chars/capitals.h"
#include "common/failures/failures.h"
#include "common/numbers/number_text.h"

namespace felt {

Text concat(std::string_view a, std::string_view b, CallSite site) {
  note_call_site(site);
  // The limit is inclusive: 32766 + 1 = 32767 bytes passes, and one byte more raises.
  if (a.size() + b.size() > kMaxStringBytes) raise_failure(kIllegalFunctionCall);
  return Text(a, b);
}

Text char_string(int code, CallSite site) {
  note_call_site(site);
  if (code < 0 || code > 255) raise_failure(kIllegalFunctionCall);
  return Text(1, static_cast<char>(code));
}

std::int16_t text_length(std::string_view text, CallSite site) {
  note_call_site(site);
  if (text.size() > kMaxStringBytes) raise_failure(kOverflow);
  return static_cast<std::int16_t>(text.size());
}

Text blank_string(int count, CallSite site) {
  note_call_site(site);
  if (count < 0) raise_failure(kIllegalFunctionCall);
  return Text(static_cast<std::size_t>(count), ' ');
}

Text left_part(std::string_view text, int count, CallSite site) {
  note_call_site(site);
  if (count < 0) raise_failure(kIllegalFunctionCall);
  // substr clamps the count to the text's length, so a count past the end yields the whole text.
  return make_text(text.substr(0, static_cast<std::size_t>(count)));
}

Text upper_case(std::string_view text, CallSite site) {
  note_call_site(site);
  Text result = make_text(text);
  for (char& c : result) c = to_capital(c);
  return result;
}

Text number_string(float value, CallSite site) {
  note_call_site(site);
  return make_text(number_text(value).view());
}

}  // namespace felt
