#include "common/statements/field_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/failures/failures.h"
#include "common/files/channels.h"
#include "common/numbers/number_scan.h"
#include "common/texts/text_value.h"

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

// Eight bytes at a time: 0x80 in each byte of `word` that equals `byte`, 0
// in every other. Exact: no carry crosses from one byte into the next.
constexpr std::uint64_t kLowSevenBits = 0x7F7F7F7F7F7F7F7Full;
constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;
constexpr std::uint64_t bytes_equal(std::uint64_t word, char byte) {
  const std::uint64_t differ = word ^ (kEveryByte * static_cast<unsigned char>(byte));
  return ~(((differ & kLowSevenBits) + kLowSevenBits) | differ | kLowSevenBits);
}

// The place of the first byte of a word loaded from memory that `found`
// marks, by the byte order of the machine.
inline std::size_t first_marked_byte(std::uint64_t found) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<std::size_t>(std::countr_zero(found)) / 8;
  } else {
    return static_cast<std::size_t>(std::countl_zero(found)) / 8;
  }
}

constexpr bool kWordScan =
    std::endian::native == std::endian::little || std::endian::native == std::endian::big;

// On a little-endian machine, cheaper marks that are exact only for the
// first marked byte of a word (the lowest in memory), since a false mark
// can come only from a borrow out of a lower byte that is marked rightly.
// 0x80 in each byte below `bound` (at most 0x80):
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
constexpr std::uint64_t bytes_below(std::uint64_t word, unsigned char bound) {
  return (word - kEveryByte * bound) & ~word & kHighBits;
}
constexpr std::uint64_t bytes_equal_first(std::uint64_t word, char byte) {
  return bytes_below(word ^ (kEveryByte * static_cast<unsigned char>(byte)), 1);
}

// The bytes of a word that may need a decision in a field of `Kind`: every
// byte that does, and, for the fields that a line end ends, the other
// control bytes below a carriage return (a tab, say), which the caller
// looks up. The three sets at once: a comma, a blank and the bytes below
// 0x0E cover every decision but the double quote.
template <FieldKind Kind>
constexpr std::uint64_t candidates(std::uint64_t word) {
  constexpr unsigned char kBelowLineEnds = '\r' + 1;
  if constexpr (Kind == FieldKind::kQuoted) {
    return bytes_equal_first(word, '"') | bytes_below(word, 1);
  } else if constexpr (Kind == FieldKind::kText) {
    return bytes_below(word, kBelowLineEnds) | bytes_equal_first(word, ',');
  } else {
    return bytes_below(word, kBelowLineEnds) | bytes_equal_first(word, ',') |
           bytes_equal_first(word, ' ');
  }
}

// How many bytes at the start of `run` need no decision in a field of
// `Kind`: a word of eight bytes at a time, then one look-up a byte.
template <FieldKind Kind>
inline std::size_t ordinary_run_length(std::string_view run) {
  constexpr std::string_view kDecisions = decisions_of(Kind);
  const DecisionTable& decides = kDecisionTables[static_cast<std::size_t>(Kind)];
  std::size_t length = 0;
  if constexpr (std::endian::native == std::endian::little) {
    while (run.size() - length >= sizeof(std::uint64_t)) {
      std::uint64_t word;
      std::memcpy(&word, run.data() + length, sizeof word);
      const std::uint64_t found = candidates<Kind>(word);
      if (found == 0) {
        length += sizeof word;
        continue;
      }
      const std::size_t at = length + static_cast<std::size_t>(std::countr_zero(found)) / 8;
      if (decides[static_cast<unsigned char>(run[at])]) return at;
      length = at + 1;  // a control byte that decides nothing here
    }
  } else if constexpr (kWordScan) {
    while (run.size() - length >= sizeof(std::uint64_t)) {
      std::uint64_t word;
      std::memcpy(&word, run.data() + length, sizeof word);
      const std::uint64_t found = [word]<std::size_t... I>(std::index_sequence<I...>) {
        return (bytes_equal(word, decisions_of(Kind)[I]) | ...);
      }
      (std::make_index_sequence<kDecisions.size()>());
      if (found != 0) return length + first_marked_byte(found);
      length += sizeof word;
    }
  }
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
  std::string_view run = channel_available(channel);
  if (!run.empty()) {
    if (run.front() == '\n') channel_consume(channel, 1);
    return;
  }
  int c = channel_take_byte(channel);
  if (c != '\n' && c != kEndOfData) channel_push_back(channel);
}

// After a blank that ended a number field or the closing double quote of a
// quoted field: the blanks and at most one comma or line end that separate
// it from the next field belong to this one. Anything else, even a line
// feed, is the first character of the next field: `"abc"def,` -> abc, def.
void pass_after_terminator(Channel& channel) {
  // Within the buffer the blanks and a comma are passed where they stand;
  // a line end or the end of the buffer takes the way a byte at a time.
  std::string_view run = channel_available(channel);
  std::size_t blanks = 0;
  while (blanks < run.size() && run[blanks] == ' ') ++blanks;
  if (blanks < run.size() && run[blanks] != '\r') {
    channel_consume(channel, blanks + (run[blanks] == ',' ? 1 : 0));
    return;
  }
  channel_consume(channel, blanks);
  int c = channel_take_byte(channel);
  while (c == ' ') c = channel_take_byte(channel);
  if (c == '\r') {
    pass_line_end(channel);
  } else if (c != ',' && c != kEndOfData) {
    channel_push_back(channel);
  }
}

// Passes what belongs to `terminator`, just taken, which ended a field.
void pass_terminator_long_way(Channel& channel, char terminator) {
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

// The same where the byte behind the terminator is in the buffer and is
// not one that the separator may run on with: decided here, at once. A
// channel read a byte at a time never holds that byte ahead, so it always
// goes the long way, and the field reader's fuzz target compares the two.
inline void pass_terminator(Channel& channel, char terminator) {
  if (terminator == ',') return;
  std::string_view run = channel_available(channel);
  if (!run.empty()) {
    const char next = run.front();
    if (terminator == '\r') {
      if (next == '\n') channel_consume(channel, 1);
      return;
    }
    if (next == ',') {
      channel_consume(channel, 1);
      return;
    }
    if (next != ' ' && next != '\r') return;
  }
  pass_terminator_long_way(channel, terminator);
}

// Passes the blanks before a field (only blanks: a tab already belongs to
// it) and leaves the channel at its first byte. Gives the field's kind:
// only a text field can be quoted; in a number field a double quote is an
// ordinary character, so `"7"` reads as 0.
FieldKind start_field_past_blanks(Channel& channel, FieldKind kind) {
  std::string_view run = channel_available(channel);
  std::size_t blanks = 0;
  while (blanks < run.size() && run[blanks] == ' ') ++blanks;
  if (blanks < run.size()) {
    // The field's first byte is in the buffer already.
    channel_consume(channel, blanks);
    return kind == FieldKind::kText && run[blanks] == '"' ? FieldKind::kQuoted : kind;
  }
  channel_consume(channel, blanks);
  int c = channel_take_byte(channel);
  while (c == ' ') c = channel_take_byte(channel);
  if (c == kEndOfData) raise_failure(kInputPastEndOfFile);
  channel_push_back(channel);
  return kind == FieldKind::kText && c == '"' ? FieldKind::kQuoted : kind;
}

// The same where the field's first byte is the buffer's next one.
inline FieldKind start_field(Channel& channel, FieldKind kind) {
  std::string_view run = channel_available(channel);
  if (run.empty() || run.front() == ' ') return start_field_past_blanks(channel, kind);
  return kind == FieldKind::kText && run.front() == '"' ? FieldKind::kQuoted : kind;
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

// A field that the channel's buffer holds whole, every byte of it
// ordinary, up to its terminator: its raw text is then the very bytes that
// the long way would collect, and the same terminator ends it the same
// way. It is the shortcut for the common fields, taken where it stands.
struct WholeField {
  std::string_view raw;
  char terminator;
};

// The whole field that starts at the channel's next byte, if the buffer
// holds one; nothing is taken either way.
template <FieldKind Kind>
std::optional<WholeField> find_whole_field(const Channel& channel) {
  std::string_view run = channel_available(channel);
  constexpr std::size_t kOpening = Kind == FieldKind::kQuoted ? 1 : 0;
  if (run.size() <= kOpening) return std::nullopt;
  const std::size_t length =
      kOpening + ordinary_run_length<Kind>({run.data() + kOpening, run.size() - kOpening});
  if (length == run.size() || !ends_field(run[length]) || !raw_text_fits(length)) {
    return std::nullopt;
  }
  return WholeField{{run.data(), length}, run[length]};
}

// Takes the whole field and gives `take_value` of its raw text, taken from
// the buffer before the terminator is passed (which may read the next
// block into it). Should taking the value fail, the terminator is passed
// first all the same, so that the channel is left as the long way leaves
// it.
template <typename TakeValue>
auto take_whole_field(Channel& channel, const WholeField& field, TakeValue take_value) {
  channel_consume(channel, field.raw.size() + 1);
  auto value = [&] {
    try {
      return take_value(field.raw);
    } catch (const Failure&) {
      pass_terminator(channel, field.terminator);
      throw;
    }
  }();
  pass_terminator(channel, field.terminator);
  return value;
}

Text text_value_of(std::string_view raw) { return take_text_value(raw).value; }

float number_value_of(std::string_view raw) {
  // The field is consumed up to its terminator already; whatever follows
  // the number in it is dropped unseen: 12-10-2024 -> 12.
  return scan_single(raw).value;
}

// The common field of a player file, `"text",`: quoted, held whole in the
// buffer, followed by a comma at once and short enough to live inside a
// text object. Its value is the bytes between the quotes, and the comma is
// passed with it, as the general way does. Gives the length of the value,
// or npos for any other field. Making the value can fail in no way (its
// raw text fits in the store, and it needs no memory), so the field may be
// taken whole before it is made.
std::size_t short_quoted_field_before_comma(std::string_view run) {
  constexpr std::size_t kNone = std::string_view::npos;
  if (run.size() < 2 || run.front() != '"') return kNone;
  const std::size_t close = 1 + ordinary_run_length<FieldKind::kQuoted>(run.substr(1));
  if (close + 1 >= run.size() || run[close] != '"' || run[close + 1] != ',' ||
      close - 1 > Text::kLongestInline || !raw_text_fits(close)) {
    return kNone;
  }
  return close - 1;
}

// The common last field of a player file's record, a number followed by
// CR LF, held whole in the buffer with no blank before it: its raw text
// is the bytes up to the carriage return. Gives their count, or npos for
// any other field.
std::size_t number_field_before_line_end(std::string_view run) {
  if (run.empty() || run.front() == ' ') return std::string_view::npos;
  const std::size_t length = ordinary_run_length<FieldKind::kNumber>(run);
  if (length + 1 >= run.size() || run[length] != '\r' || run[length + 1] != '\n' ||
      !raw_text_fits(length)) {
    return std::string_view::npos;
  }
  return length;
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
  const std::string_view run = channel_available(channel);
  if (const std::size_t length = short_quoted_field_before_comma(run); length != run.npos) {
    channel_consume(channel, length + 3);
    return make_text(run.substr(1, length));
  }
  const FieldKind kind = start_field(channel, FieldKind::kText);
  if (kind == FieldKind::kQuoted) {
    if (std::optional<WholeField> field = find_whole_field<FieldKind::kQuoted>(channel)) {
      // The text value rule gives a quoted raw text that holds no other
      // double quote whole, less its opening double quote: the bytes
      // between the quotes. Reading a file a byte at a time, which never
      // takes this way, gives the same fields (the field reader's fuzz
      // target and its test).
      return take_whole_field(channel, *field, [](std::string_view raw) {
        return make_text_value({raw.data() + 1, raw.size() - 1});
      });
    }
  } else if (std::optional<WholeField> field = find_whole_field<FieldKind::kText>(channel)) {
    return take_whole_field(channel, *field, text_value_of);
  }
  return text_value_of(collect_field(channel, kind));
}

float read_number_field() {
  Channel& channel = statement_channel();
  const std::string_view run = channel_available(channel);
  if (const std::size_t length = number_field_before_line_end(run); length != run.npos) {
    // Passed with its line end before it is scanned, as the general way
    // leaves it whether the scanner fails or not.
    channel_consume(channel, length + 2);
    return number_value_of(run.substr(0, length));
  }
  const FieldKind kind = start_field(channel, FieldKind::kNumber);
  if (std::optional<WholeField> field = find_whole_field<FieldKind::kNumber>(channel)) {
    return take_whole_field(channel, *field, number_value_of);
  }
  return number_value_of(collect_field(channel, kind));
}

void end_read() { g_channel = nullptr; }

}  // namespace felt
