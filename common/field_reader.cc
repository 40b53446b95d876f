#include "common/field_reader.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "common/channels.h"
#include "common/failures.h"
#include "common/number_scan.h"
#include "common/text_value.h"

namespace felt {
namespace {

// What the field being collected is: its kind decides which bytes end it.
enum class FieldKind { kText, kQuoted, kNumber };

constexpr int kEndOfData = -1;

// The statement's channel; nullptr between statements.
Channel* g_channel = nullptr;

// The raw text of a field that the long way collects; kept from field to
// field so that it is not made anew for each.
std::string g_raw;

Channel& statement_channel() {
  assert(g_channel != nullptr && "a field read outside a read statement");
  return *g_channel;
}

// The bytes that end a field of each kind, are left out of it or are a line
// end; every other byte goes into the raw text as it is. A blank ends only
// a number field, a comma and a line end only a field that is not quoted.
constexpr std::string_view kTextDecisions{"\0\r\n,", 4};
constexpr std::string_view kQuotedDecisions{"\"\0", 2};
constexpr std::string_view kNumberDecisions{"\0\r\n, ", 5};

constexpr std::string_view decisions_of(FieldKind kind) {
  switch (kind) {
    case FieldKind::kText:
      return kTextDecisions;
    case FieldKind::kQuoted:
      return kQuotedDecisions;
    case FieldKind::kNumber:
      return kNumberDecisions;
  }
  return {};
}

// The same as a table for each kind, one look-up a byte.
using DecisionTable = std::array<bool, 256>;
constexpr DecisionTable decision_table(FieldKind kind) {
  DecisionTable table{};
  for (char c : decisions_of(kind)) table[static_cast<unsigned char>(c)] = true;
  return table;
}
constexpr std::array<DecisionTable, 3> kDecisionTables{decision_table(FieldKind::kText),
                                                       decision_table(FieldKind::kQuoted),
                                                       decision_table(FieldKind::kNumber)};

constexpr bool needs_decision(char c, FieldKind kind) {
  return kDecisionTables[static_cast<std::size_t>(kind)][static_cast<unsigned char>(c)];
}

// Of the bytes that need a decision, these two never end a field.
constexpr bool ends_field(char c) { return c != '\0' && c != '\n'; }

// How many bytes at the start of `run` need no decision in a field of
// `Kind`: one look-up a byte.
template <FieldKind Kind>
std::size_t ordinary_run_length(std::string_view run) {
  const DecisionTable& decides = kDecisionTables[static_cast<std::size_t>(Kind)];
  std::size_t length = 0;
  while (length < run.size() && !decides[static_cast<unsigned char>(run[length])]) ++length;
  return length;
}

std::size_t ordinary_run_length(std::string_view run, FieldKind kind) {
  switch (kind) {
    case FieldKind::kText:
      return ordinary_run_length<FieldKind::kText>(run);
    case FieldKind::kQuoted:
      return ordinary_run_length<FieldKind::kQuoted>(run);
    case FieldKind::kNumber:
      return ordinary_run_length<FieldKind::kNumber>(run);
  }
  return 0;
}

// A raw field text has no limit of its own: it may take the room that the
// text store has left, no more.
bool raw_text_fits(std::size_t bytes) { return bytes <= text_store_room(); }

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

// Passes what belongs to `terminator`, just taken, which ended a field.
void pass_terminator(Channel& channel, char terminator) {
  switch (terminator) {
    case '"':  // the closing one of a quoted field
    case ' ':  // the end of a number field
      pass_after_terminator(channel);
      break;
    case '\r':
      pass_line_end(channel);
      break;
    default:
      // A comma ends the field and is passed over, and nothing after it:
      // a comma at the very end of the data leaves nothing to read.
      assert(terminator == ',');
      break;
  }
}

// Passes the blanks before a field (only blanks: a tab already belongs to
// it) and leaves the channel at its first byte. Gives the field's kind:
// only a text field can be quoted; in a number field a double quote is an
// ordinary character, so `"7"` reads as 0.
FieldKind start_field(Channel& channel, FieldKind kind) {
  int c = channel_take_byte(channel);
  while (c == ' ') c = channel_take_byte(channel);
  if (c == kEndOfData) raise_failure(kInputPastEndOfFile);
  channel_push_back(channel);
  return kind == FieldKind::kText && c == '"' ? FieldKind::kQuoted : kind;
}

void add_to_raw(std::string_view bytes) {
  if (!raw_text_fits(g_raw.size() + bytes.size())) raise_failure(kOutOfStringSpace);
  g_raw.append(bytes);
}

// The long way: collects the raw text of the field that starts at the
// channel's next byte one decision at a time, and leaves the channel behind
// its terminator. The ordinary bytes that the channel's buffer holds behind
// an ordinary one go in with it as one run, which decides nothing else.
std::string_view collect_field(Channel& channel, FieldKind kind) {
  g_raw.clear();
  int c = channel_take_byte(channel);
  if (kind == FieldKind::kQuoted) {
    // The opening double quote stays in the raw text, so that the text
    // value rule sees it.
    add_to_raw("\"");
    c = channel_take_byte(channel);
  }
  // End of data in the middle of a field is no failure.
  while (c != kEndOfData) {
    const char byte = static_cast<char>(c);
    if (!needs_decision(byte, kind)) {
      add_to_raw(std::string_view(&byte, 1));  // tabs too, and line ends inside quotes
      std::string_view run = channel_available(channel);
      std::size_t length = ordinary_run_length(run, kind);
      add_to_raw(run.substr(0, length));
      channel_consume(channel, length);
      c = channel_take_byte(channel);
    } else if (byte == '\0') {
      c = channel_take_byte(channel);  // never part of a field, inside quotes neither
    } else if (byte == '\n') {
      // A line feed alone is no line end: a text field runs on across it
      // (`ab\ncd\n` -> abcd), a number field keeps it for the scanner,
      // which passes over it. One carriage return right after a run of
      // line feeds goes with them and does not end the field.
      do {
        if (kind == FieldKind::kNumber) add_to_raw("\n");
        c = channel_take_byte(channel);
      } while (c == '\n');
      if (c == '\r') c = channel_take_byte(channel);
    } else {
      pass_terminator(channel, byte);
      break;
    }
  }
  return g_raw;
}

// The shortcut: the raw text of the field that starts at the channel's
// next byte, taken from the buffer in one piece when the buffer holds the
// whole field, every byte of it ordinary, up to its terminator. It is then
// the very bytes that the long way would collect, and the same terminator
// ends it the same way; in every other case the shortcut takes nothing and
// gives nothing, and the long way decides.
std::optional<std::string_view> take_whole_field(Channel& channel, FieldKind kind) {
  std::string_view run = channel_available(channel);
  const std::size_t opening = kind == FieldKind::kQuoted ? 1 : 0;
  if (run.size() <= opening) return std::nullopt;
  const std::size_t length = opening + ordinary_run_length(run.substr(opening), kind);
  if (length == run.size() || !ends_field(run[length]) || !raw_text_fits(length)) {
    return std::nullopt;
  }
  const char terminator = run[length];
  // Copied before the terminator is passed, which may read the next block
  // into the buffer.
  g_raw.assign(run.substr(0, length));
  channel_consume(channel, length + 1);
  pass_terminator(channel, terminator);
  return g_raw;
}

std::string_view read_raw_field(FieldKind kind) {
  Channel& channel = statement_channel();
  kind = start_field(channel, kind);
  if (std::optional<std::string_view> raw = take_whole_field(channel, kind)) return *raw;
  return collect_field(channel, kind);
}

}  // namespace

void begin_read(int channel_number, CallSite site) {
  note_call_site(site);
  Channel* channel = find_channel(channel_number);
  if (channel == nullptr) raise_failure(kBadFileNameOrNumber);
  if (channel->mode != ChannelMode::kInput) raise_failure(kInputPastEndOfFile);
  g_channel = channel;
}

Text read_text_field() { return take_text_value(read_raw_field(FieldKind::kText)).value; }

float read_number_field() {
  // The field is consumed up to its terminator already; whatever follows
  // the number in it is dropped unseen: 12-10-2024 -> 12.
  return scan_single(read_raw_field(FieldKind::kNumber)).value;
}

void end_read() { g_channel = nullptr; }

}  // namespace felt
