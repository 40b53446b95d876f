#include "common/field_reader.h"

#include <cassert>
#include <optional>
#include <string_view>
#include <utility>

#include "common/channels.h"
#include "common/failures.h"
#include "common/number_scan.h"
#include "common/text_value.h"

namespace felt {
namespace {

enum class FieldKind { kText, kNumber };

constexpr int kEndOfData = -1;

// The statement's channel; nullptr between statements.
Channel* g_channel = nullptr;

Channel& statement_channel() {
  assert(g_channel != nullptr && "a field read outside a read statement");
  return *g_channel;
}

// After a carriage return that ended a field: a line feed right behind it
// belongs to the same line end; anything else starts the next field.
void pass_line_end(Channel& channel) {
  int c = channel_take_byte(channel);
  if (c != '\n' && c != kEndOfData) channel_push_back(channel);
}

// After a blank that ended a number field or the closing double quote of a
// quoted field: the blanks and at most one comma or line end that separate
// it from the next field belong to this one. Anything else, even a line
// feed, is the first character of the next field: `"abc"def,` -> abc, def.
void pass_after_terminator(Channel& channel) {
  int c = channel_take_byte(channel);
  while (c == ' ') c = channel_take_byte(channel);
  if (c == '\r') {
    pass_line_end(channel);
  } else if (c != ',' && c != kEndOfData) {
    channel_push_back(channel);
  }
}

// How many bytes at the start of `run` need no decision: none of them can
// end a field, be dropped or be a line end.
std::size_t ordinary_run_length(std::string_view run) {
  std::size_t length = 0;
  while (length < run.size()) {
    char c = run[length];
    if (c == '\0' || c == '\r' || c == '\n' || c == ',' || c == ' ') break;
    ++length;
  }
  return length;
}

// Collects the raw text of one field, leaving the channel behind it.
Text collect_field(Channel& channel, FieldKind kind) {
  // Only blanks are passed over before a field; a tab already belongs to it.
  int c = channel_take_byte(channel);
  while (c == ' ') c = channel_take_byte(channel);
  if (c == kEndOfData) raise_failure(kInputPastEndOfFile);

  Text raw;
  // Only a text field can be quoted; in a number field a double quote is
  // an ordinary character, so `"7"` reads as 0. The opening double quote
  // stays in the raw text so that the text value rule sees it.
  if (kind == FieldKind::kText && c == '"') {
    raw.push_back('"');
    for (c = channel_take_byte(channel); c != kEndOfData; c = channel_take_byte(channel)) {
      if (c == '"') {
        pass_after_terminator(channel);
        return raw;
      }
      // Line ends and commas stand inside double quotes; NUL never does.
      if (c != 0) raw.push_back(static_cast<char>(c));
      std::string_view run = channel_available(channel);
      std::size_t length = 0;
      while (length < run.size() && run[length] != '"' && run[length] != '\0') ++length;
      raw.append(run.substr(0, length));
      channel_consume(channel, length);
    }
    return raw;  // end of data in the middle of a field is no failure
  }

  while (c != kEndOfData) {
    switch (c) {
      case 0:
        break;
      case '\r':
        pass_line_end(channel);
        return raw;
      case '\n':
        // A line feed alone is no line end: a text field runs on across it
        // (`ab\ncd\n` -> abcd), a number field keeps it for the scanner,
        // which passes over it. One carriage return right after a run of
        // line feeds goes with them and does not end the field.
        do {
          if (kind == FieldKind::kNumber) raw.push_back('\n');
          c = channel_take_byte(channel);
        } while (c == '\n');
        if (c == '\r') c = channel_take_byte(channel);
        continue;  // `c` is the next character of the field
      case ',':
        // A comma ends the field and is passed over, and nothing after it:
        // a comma at the very end of the data leaves nothing to read.
        return raw;
      case ' ':
        if (kind == FieldKind::kNumber) {
          pass_after_terminator(channel);
          return raw;
        }
        raw.push_back(' ');
        break;
      default: {
        raw.push_back(static_cast<char>(c));  // tabs and double quotes too
        // The ordinary bytes behind it go in as one run.
        std::string_view run = channel_available(channel);
        std::size_t length = ordinary_run_length(run);
        raw.append(run.substr(0, length));
        channel_consume(channel, length);
        break;
      }
    }
    c = channel_take_byte(channel);
  }
  return raw;
}

// The common shapes, a quoted text and a short plain number, are read
// straight from the channel's buffer when the whole field and its
// terminator lie in it, with the same result as collect_field and the same
// place left behind; anything else goes the long way. Nothing is consumed
// unless the field is taken.

// Where the field starts in `run`: behind its blanks.
std::size_t field_start(std::string_view run) {
  std::size_t start = 0;
  while (start < run.size() && run[start] == ' ') ++start;
  return start;
}

// A quoted text field: its value is everything between the double quotes.
std::optional<Text> take_quoted_text(Channel& channel) {
  std::string_view run = channel_available(channel);
  std::size_t start = field_start(run);
  if (start == run.size() || run[start] != '"') return std::nullopt;
  std::string_view inside = run.substr(start + 1);
  std::size_t close = inside.find('"');
  if (close == std::string_view::npos) return std::nullopt;
  inside = inside.substr(0, close);
  if (inside.find('\0') != std::string_view::npos) return std::nullopt;
  Text value = make_text(inside);
  channel_consume(channel, start + 1 + close + 1);
  pass_after_terminator(channel);
  return value;
}

// The longest plain number field read straight from the buffer: the long
// way holds one this short inside the text itself, without the text store,
// so both ways fail alike when the store is full.
constexpr std::size_t kShortField = 15;

// A plain number field ended by a carriage return, a comma or a blank.
std::optional<float> take_plain_number(Channel& channel) {
  std::string_view run = channel_available(channel);
  std::size_t start = field_start(run);
  std::string_view field = run.substr(start);
  std::size_t length = ordinary_run_length(field);
  if (length == 0 || length > kShortField || length == field.size()) return std::nullopt;
  char terminator = field[length];
  if (terminator != '\r' && terminator != ',' && terminator != ' ') return std::nullopt;
  // Scanned before the terminator is passed: passing it may read the next
  // block into the buffer that `field` points into.
  float value = scan_single(field.substr(0, length)).value;
  channel_consume(channel, start + length + 1);
  if (terminator == '\r') {
    pass_line_end(channel);
  } else if (terminator == ' ') {
    pass_after_terminator(channel);
  }
  return value;
}

}  // namespace

void begin_read(int channel_number, CallSite site) {
  note_call_site(site);
  Channel* channel = find_channel(channel_number);
  if (channel == nullptr) raise_failure(kBadFileNameOrNumber);
  if (channel->mode != ChannelMode::kInput) raise_failure(kInputPastEndOfFile);
  g_channel = channel;
}

Text read_text_field() {
  Channel& channel = statement_channel();
  if (std::optional<Text> value = take_quoted_text(channel)) return std::move(*value);
  Text raw = collect_field(channel, FieldKind::kText);
  // The value is cut out of the raw text in place: no second copy.
  TextValueSpan span = find_text_value(raw);
  raw.erase(span.end);
  raw.erase(0, span.begin);
  return raw;
}

float read_number_field() {
  Channel& channel = statement_channel();
  if (std::optional<float> value = take_plain_number(channel)) return *value;
  Text raw = collect_field(channel, FieldKind::kNumber);
  // The field is consumed up to its terminator already; whatever follows
  // the number in it is dropped unseen: 12-10-2024 -> 12.
  return scan_single(raw).value;
}

void end_read() { g_channel = nullptr; }

}  // namespace felt
