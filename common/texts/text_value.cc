/*
 * Reads one value from a run of bytes. Leading blanks, tabs and newlines are passed over. A quoted
 * value runs to its closing quote or to the run's end. An unquoted one runs to the next comma,
 * with its trailing spaces cut. The result also tells what follows the value and where.
 */
#include "common/texts/text_value.h"

namespace felt {
namespace {

bool is_passed_over(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Where the value stands in the run, and what follows it.
struct TextValueSpan {
  std::size_t begin;  // first byte of the value
  std::size_t end;    // one past its last byte
  TextValue::Next next;
  // Index just past the value and the blanks after it; for kComma it points at the comma itself.
  std::size_t where;
};

TextValueSpan find_text_value(std::string_view run, std::size_t start) {
  std::size_t i = start;
  while (i < run.size() && is_passed_over(run[i])) ++i;
  TextValueSpan result{i, i, TextValue::Next::kEnd, run.size()};
  // Example: the run '  "a,b" , x' read from 0 gives begin 3, end 6 (the value a,b), next kComma
  // and where 8.
  if (i < run.size() && run[i] == '"') {
    std::size_t close = run.find('"', i + 1);
    result.begin = i + 1;
    result.end = close == std::string_view::npos ? run.size() : close;
    i = close == std::string_view::npos ? run.size() : close + 1;
  } else {
    std::size_t comma = run.find(',', i);
    std::size_t stop = comma == std::string_view::npos ? run.size() : comma;
    std::size_t end = stop;
    while (end > i && run[end - 1] == ' ') --end;  // tabs stay
    result.end = end;
    i = stop;
  }
  while (i < run.size() && is_passed_over(run[i])) ++i;
  result.where = i;
  if (i == run.size()) {
    result.next = TextValue::Next::kEnd;
  } else {
    result.next = run[i] == ',' ? TextValue::Next::kComma : TextValue::Next::kOther;
  }
  return result;
}

}  // namespace

TextValue take_text_value(std::string_view run, std::size_t start) {
  TextValueSpan span = find_text_value(run, start);
  return {make_text_value(run.substr(span.begin, span.end - span.begin)), span.next, span.where};
}

}  // namespace felt
