#include "common/statements/field_reader.h"

#include <cassert>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/failures/diagnostic.h"
#include "common/failures/failures.h"
#include "common/files/channels.h"
#include "common/numbers/number_scan.h"
#include "common/statements/field_bytes.h"
#include "common/statements/field_terminators.h"
#include "common/texts/text_value.h"

namespace felt {
namespace {

// The statement's channel; nullptr between statements.
Channel* g_channel = nullptr;

// The raw text of a field that does not lie whole in the channel's buffer;
// kept from field to field so that it is not made anew for each.
std::string g_raw;
// Where in the file the field whose raw text g_raw holds began, noted as
// its first bytes go there: a failure's diagnostic names the line.
std::uint64_t g_raw_start = 0;

Channel& statement_channel() {
  assert(g_channel != nullptr && "a field read outside a read statement");
  return *g_channel;
}

// Where the byte at `byte` of the channel's buffer stands in the file.
std::uint64_t file_offset(const Channel& channel, const char* byte) {
  return channel.buffer_offset +
         static_cast<std::uint64_t>(byte - reinterpret_cast<const char*>(channel.buffer.get()));
}

// Raises `number` for the field that begins at `start`, noting the field for
// the diagnostic. Out of line and cold: a read that succeeds never comes
// here, and notes nothing.
[[noreturn, gnu::noinline, gnu::cold]] void raise_for_field(int number, std::uint64_t start,
                                                            std::string_view raw = {},
                                                            bool at_end = false) {
  note_failed_field({start, std::string(raw), at_end});
  raise_failure(number);
}

// A raw field text has no limit of its own: it may take the room that the
// text store has left, no more. For the text in g_raw, and for `held`,
// bytes of the buffer.
void check_raw_text_fits(std::size_t bytes) {
  if (bytes > text_store_room()) raise_for_field(kOutOfStringSpace, g_raw_start);
}
void check_held_text_fits(const Channel& channel, std::string_view held) {
  if (held.size() > text_store_room()) {
    raise_for_field(kOutOfStringSpace, file_offset(channel, held.data()));
  }
}

// Passes the blanks before a field (only blanks: a tab already belongs to
// it) and gives the field's first byte, which it leaves on the channel.
// Raises "Input past end of file" when the data ends first. Out of line:
// it keeps the rare blanks and block ends out of every read's way.
[[gnu::noinline]] char start_field_past_blanks(Channel& channel) {
  int c = channel_take_byte(channel);
  while (c == ' ') c = channel_take_byte(channel);
  if (c == kEndOfData) raise_for_field(kInputPastEndOfFile, channel_offset(channel), {}, true);
  channel_push_back(channel);
  return static_cast<char>(c);
}

// The same, at once where the buffer holds the first byte and it is no
// blank: the common field. Either way the buffer holds the first byte
// afterwards.
//
// Here channel_offset(channel) is where the field begins in the file. It
// is not noted for every field: that costs three instructions a field, a
// sixtieth of a feltrank run over 5,119 players, for a figure that only a
// failure needs.
inline char start_field(Channel& channel) {
  const std::string_view run = channel_available(channel);
  if (run.empty() || run.front() == ' ') return start_field_past_blanks(channel);
  return run.front();
}

// A field's raw text and the byte that ended it, already taken (or
// kEndOfData). The raw text lies in the channel's buffer or in g_raw.
struct RawField {
  std::string_view raw;
  int terminator;
};

// Adds `held`, bytes of the field's raw text in the channel's buffer, to
// g_raw, which holds the field's earlier bytes unless this is the `first`
// spill of the field: then `held` begins with the field's first byte.
void spill(const Channel& channel, std::string_view held, bool first) {
  if (first) {
    g_raw.clear();
    g_raw_start = file_offset(channel, held.data());
  }
  check_raw_text_fits(g_raw.size() + held.size());
  g_raw.append(held);
}

// After a line feed that is no line end, outside quotes: a text field runs
// on across it and drops it (`ab\ncd\n` -> abcd), a number field keeps it
// for the scanner, which passes over it. Every line feed that follows goes
// alike, and one carriage return right behind them is dropped and does not
// end the field: `ab\n\rcd\r\n` -> abcd, `ab\n\r\rcd` -> ab.
template <FieldKind Kind>
void pass_line_feeds(Channel& channel) {
  int c;
  do {
    if constexpr (Kind == FieldKind::kNumber) {
      check_raw_text_fits(g_raw.size() + 1);
      g_raw.push_back('\n');
    }
    c = channel_take_byte(channel);
  } while (c == '\n');
  // The byte behind them is decided anew; end of data lasts anyway.
  if (c != '\r') channel_push_back(channel);
}

// Collects the raw text of a field of `Kind` that starts at the channel's
// next byte and takes its terminator. A run of ordinary bytes is taken at
// once where the buffer holds it; while the field lies whole in the buffer
// its raw text is those very bytes there, and only a dropped byte, a line
// feed or the end of the buffer has it copied into g_raw.
//   `"The House",1000` as kQuoted -> `"The House` in the buffer, ended by `"`
//   `1000\r\n`         as kNumber -> `1000` in the buffer, ended by `\r`
//   `a\0b,`            as kText   -> `ab` in g_raw, ended by `,`
template <FieldKind Kind>
inline RawField collect_field(Channel& channel) {
  // The raw text so far is g_raw if `spilled`, and then the bytes of the
  // buffer's run up to where it stops.
  bool spilled = false;
  // The bytes at the start of the run that belong to the raw text already:
  // a quoted field's opening double quote, which stays in the raw text so
  // that the text value rule sees it. start_field left it in the buffer.
  std::size_t from = Kind == FieldKind::kQuoted ? 1 : 0;
  assert(channel_available(channel).size() >= from);
  for (;;) {
    const std::string_view run = channel_available(channel);
    const char* const run_end = run.data() + run.size();
    const char* const stop = ordinary_run_end<Kind>(run.data() + from, run_end);
    from = 0;
    const std::string_view held{run.data(), static_cast<std::size_t>(stop - run.data())};
    if (stop == run_end) {
      // The buffer is used up: its bytes are kept before the next block
      // replaces them. End of data in the middle of a field is no failure.
      if (!held.empty()) channel_consume(channel, held.size());
      spill(channel, held, !spilled);
      spilled = true;
      if (channel_take_byte(channel) == kEndOfData) return {g_raw, kEndOfData};
      channel_push_back(channel);
      continue;
    }
    const char byte = *stop;
    channel_consume(channel, held.size() + 1);
    if (ends_field<Kind>(byte)) {
      // What ends a quoted field is its closing double quote.
      const int terminator = Kind == FieldKind::kQuoted ? '"' : static_cast<unsigned char>(byte);
      if (!spilled) {
        check_held_text_fits(channel, held);
        return {held, terminator};
      }
      spill(channel, held, false);
      return {g_raw, terminator};
    }
    // A NUL, dropped inside quotes too, or a line feed that is no line
    // end: the bytes behind it are not next to the raw text so far.
    spill(channel, held, !spilled);
    spilled = true;
    if constexpr (Kind != FieldKind::kQuoted) {
      if (byte == '\n') pass_line_feeds<Kind>(channel);
    }
  }
}

// Where the field whose raw text is `raw` began in the file: the raw text
// lies in the channel's buffer from the field's first byte on, or in g_raw.
std::uint64_t field_start(const Channel& channel, std::string_view raw) {
  const auto* buffer = reinterpret_cast<const char*>(channel.buffer.get());
  const std::less<const char*> before;
  if (!before(raw.data(), buffer) && before(raw.data(), buffer + channel.fill)) {
    return file_offset(channel, raw.data());
  }
  return g_raw_start;
}

// Notes the field whose value was refused, before its terminator is passed:
// a number field with its raw text, which the scanner refused ("1E39"); a
// text field, whose value only the text store can refuse, by where the
// channel stands, on the field's own last line. Keeping the raw text of a
// text field for this would cost every read two registers.
template <FieldKind Kind>
[[gnu::cold]] void note_refused_value(const Channel& channel, std::string_view raw) {
  if constexpr (Kind == FieldKind::kNumber) {
    note_failed_field({field_start(channel, raw), std::string(raw), false});
  } else {
    note_failed_field({channel_offset(channel), {}, false});
  }
}

// Reads the field of `Kind` that starts at the channel's next byte: gives
// `take_value` of its raw text and leaves the channel at the next field.
// The value is taken before the terminator is passed, since passing it may
// read the next block into the buffer that the raw text lies in. Should
// taking the value fail, the field is noted for the diagnostic and the
// terminator is passed all the same, so that the channel stands behind the
// field whatever its value.
template <FieldKind Kind, typename TakeValue>
inline auto read_field(Channel& channel, TakeValue take_value) {
  const RawField field = collect_field<Kind>(channel);
  auto value = [&] {
    try {
      return take_value(field.raw);
    } catch (const Failure&) {
      note_refused_value<Kind>(channel, field.raw);
      pass_terminator(channel, field.terminator);
      throw;
    }
  }();
  pass_terminator(channel, field.terminator);
  return value;
}

inline Text text_value_of(std::string_view raw) { return take_text_value(raw).value; }

// A quoted field's raw text is its opening double quote and the bytes up
// to the next double quote or the end of data, so it holds no other: the
// text value rule gives every byte after the opening one, nothing removed.
//   `"The House` -> The House;  `"a, b\r\n` -> `a, b\r\n`
inline Text quoted_text_value_of(std::string_view raw) {
  return make_text_value({raw.data() + 1, raw.size() - 1});
}

inline float number_value_of(std::string_view raw) {
  // The field is consumed up to its terminator already; whatever follows
  // the number in it is dropped unseen: 12-10-2024 -> 12.
  return scan_single(raw).value;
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
  if (start_field(channel) == '"') {
    return read_field<FieldKind::kQuoted>(
        channel, [](std::string_view raw) { return quoted_text_value_of(raw); });
  }
  return read_field<FieldKind::kText>(channel,
                                      [](std::string_view raw) { return text_value_of(raw); });
}

float read_number_field() {
  Channel& channel = statement_channel();
  start_field(channel);
  return read_field<FieldKind::kNumber>(channel,
                                        [](std::string_view raw) { return number_value_of(raw); });
}

void end_read() { g_channel = nullptr; }

}  // namespace felt
