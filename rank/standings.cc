#include "rank/standings.h"

#include <algorithm>

#include "common/failures/call_site.h"
#include "common/failures/diagnostic.h"
#include "common/failures/failures.h"
#include "common/files/channels.h"
#include "common/numbers/int16_conversion.h"
#include "common/numbers/number_text.h"
#include "common/statements/field_reader.h"
#include "common/statements/read_failures.h"

namespace felt {
namespace {

constexpr int kChannel = 2;
// Each player takes an element of three text arrays (ident, name, date).
constexpr std::size_t kTextArraysPerPlayer = 3;

// A player file whose first line feed has no carriage return before it was
// not written by the game: a Linux editor or a text-mode transfer changed
// its line ends, and read by the field rules it gives an empty or garbled
// top ten. It is refused before anything is read, so the old bulletins stay.
// Only the first block is looked at: its bytes are read in anyway.
void refuse_line_feed_line_ends(std::string_view given_path) {
  Channel& channel = *find_channel(kChannel);
  if (channel_take_byte(channel) < 0) return;
  channel_push_back(channel);
  std::string_view start = channel_available(channel);
  std::size_t line_feed = start.find('\n');
  if (line_feed == std::string_view::npos) return;
  if (start.substr(0, line_feed).find('\r') != std::string_view::npos) return;
  note_call_site(CallSite::current());
  std::string detail(given_path);
  detail += " (";
  detail += channel.full_path;
  detail += ": its lines end in line feeds alone, not CR LF as the game writes them)";
  set_failure_detail(std::move(detail));
  raise_failure(kBadRecordNumber);
}

// " 6000" -> "6000": the count as the file gave it, without its sign blank.
std::string count_text(float count) {
  const NumberText number = number_text(count);
  std::string_view text = number.view();
  if (text.front() == ' ') text.remove_prefix(1);
  return std::string(text);
}

// Which part of the file a field belongs to.
enum class Part { kHeader, kRecords };

// The diagnostic of a failure met while the field `name` was read: which
// record (the one after those loaded), which line, and what stood there.
[[gnu::cold, gnu::noinline]] void explain_field_failure(const Standings& standings, Part part,
                                                        std::string_view name) {
  const Channel& channel = *find_channel(kChannel);
  const int record = part == Part::kRecords ? standings.loaded + 1 : 0;
  std::string ended_note;
  if (record > 0) ended_note = "; the header counts " + count_text(standings.count) + " records";
  set_failure_detail(field_failure_detail(channel, record, name, ended_note));
}

// Reads one field with `read` (read_text_field or read_number_field); a
// failure that it raises gets its diagnostic on the way. Costs nothing
// while the reads succeed: the record is told by the count loaded so far,
// which the loop keeps anyway.
template <Part kPart, typename Read>
inline auto read_player_field(Read read, const Standings& standings, std::string_view name) {
  try {
    return read();
  } catch (const Failure&) {
    explain_field_failure(standings, kPart, name);
    throw;
  }
}

// The diagnostic of a record count that the arrays cannot take: too large
// for an integer, below 0, or more players than the data area holds.
[[gnu::cold, gnu::noinline]] void explain_count_failure(const Standings& standings,
                                                        std::uint64_t count_start,
                                                        std::size_t room) {
  const std::size_t most =
      std::min<std::size_t>(room / (kTextArraysPerPlayer * kElementBytes) - 1, kMaxUpperBound);
  set_failure_detail(read_failure_detail(*find_channel(kChannel), count_start, 0,
                                         "the header counts " + count_text(standings.count) +
                                             " players; at most " + std::to_string(most) + " fit"));
}

}  // namespace

void load_standings(Standings& standings) {
  open_channel("playerin.dat", kChannel, kDefaultRecordLength, ChannelMode::kInput);
  refuse_line_feed_line_ends("playerin.dat");
  standings.host_path = find_channel(kChannel)->host_path;
  // The header as the initialiser writes it: 1, the date, the count, each
  // in a read statement of its own.
  begin_read(kChannel);
  read_player_field<Part::kHeader>(read_text_field, standings, "first header field");
  end_read();
  begin_read(kChannel);
  read_player_field<Part::kHeader>(read_text_field, standings, "header date");
  end_read();
  const std::uint64_t count_start = channel_offset(*find_channel(kChannel));
  begin_read(kChannel);
  standings.count = read_player_field<Part::kHeader>(read_number_field, standings, "record count");
  end_read();
  const std::size_t room = kDataAreaBytes - data_area_used();
  try {
    int upper_bound = to_int16(standings.count);
    create_array(standings.ident, upper_bound);
    create_array(standings.name, upper_bound);
    create_array(standings.date, upper_bound);
    create_array(standings.score, upper_bound);
  } catch (const Failure&) {
    explain_count_failure(standings, count_start, room);
    throw;
  }
  // The counter is single precision, as the count is: a count of 2.5 reads
  // two records; within the bounds its int16 form is the index beside it.
  int index = 1;
  for (float i = 1; i <= standings.count; i += 1, ++index) {
    begin_read(kChannel);
    standings.ident[index] = read_player_field<Part::kRecords>(read_text_field, standings, "ident");
    standings.name[index] = read_player_field<Part::kRecords>(read_text_field, standings, "name");
    standings.date[index] = read_player_field<Part::kRecords>(read_text_field, standings, "date");
    standings.score[index] =
        read_player_field<Part::kRecords>(read_number_field, standings, "score");
    end_read();
    standings.loaded = index;
  }
  close_channels({kChannel});
}

}  // namespace felt
