#include "rank/standings.h"

#include "common/failures/call_site.h"
#include "common/failures/diagnostic.h"
#include "common/failures/failures.h"
#include "common/files/channels.h"
#include "common/numbers/int16_conversion.h"
#include "common/statements/field_reader.h"

namespace felt {

namespace {
constexpr int kChannel = 2;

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

}  // namespace

void load_standings(Standings& standings) {
  open_channel("playerin.dat", kChannel, kDefaultRecordLength, ChannelMode::kInput);
  refuse_line_feed_line_ends("playerin.dat");
  // The header as the initialiser writes it: 1, the date, the count, each
  // in a read statement of its own.
  begin_read(kChannel);
  read_text_field();
  end_read();
  begin_read(kChannel);
  read_text_field();
  end_read();
  begin_read(kChannel);
  standings.count = read_number_field();
  end_read();

  int upper_bound = to_int16(standings.count);
  create_array(standings.ident, upper_bound);
  create_array(standings.name, upper_bound);
  create_array(standings.date, upper_bound);
  create_array(standings.score, upper_bound);

  // The counter is single precision, as the count is: a count of 2.5 reads
  // two records; within the bounds its int16 form is the index beside it.
  int index = 1;
  for (float i = 1; i <= standings.count; i += 1, ++index) {
    begin_read(kChannel);
    standings.ident[index] = read_text_field();
    standings.name[index] = read_text_field();
    standings.date[index] = read_text_field();
    standings.score[index] = read_number_field();
    end_read();
    standings.loaded = index;
  }
  close_channels({kChannel});
}

}  // namespace felt
