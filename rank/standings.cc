#include "rank/standings.h"

#include "common/channels.h"
#include "common/field_reader.h"
#include "common/int16_conversion.h"

namespace felt {

namespace {
constexpr int kChannel = 2;
}

void load_standings(Standings& standings) {
  open_channel("playerin.dat", kChannel, kDefaultRecordLength, ChannelMode::kInput);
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
  // two records.
  for (float i = 1; i <= standings.count; i += 1) {
    int index = to_int16(i);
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
