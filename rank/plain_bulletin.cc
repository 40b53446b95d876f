/*
 * Writes the plain-text bulletin on channel 3 with print items. Each line selects the channel and
 * moves two print zones in with empty comma items. It then writes its text, and the last item,
 * with an end separator, closes the line.
 */
#include "rank/plain_bulletin.h"

#include "common/files/channels.h"
#include "common/numbers/int16_conversion.h"
#include "common/statements/text_output.h"

namespace felt {

namespace {
constexpr int kChannel = 3;

// Two empty items with comma separators: the line starts at column 28.
void skip_two_zones(CallSite site = CallSite::current()) {
  put_item("", Separator::kComma, site);
  put_item("", Separator::kComma, site);
}

void write_empty_line(CallSite site = CallSite::current()) {
  select_channel(kChannel, site);
  put_item("", Separator::kEnd, site);
}

}  // namespace

void write_plain_bulletin(std::string_view path, std::string_view title, Standings& standings,
                          float shown) {
  open_channel(path, kChannel, kDefaultRecordLength, ChannelMode::kOutput);
  write_empty_line();
  select_channel(kChannel);
  skip_two_zones();
  put_item(title, Separator::kEnd);
  write_empty_line();
  for (float rank = 1; rank <= shown; rank += 1) {
    int index = to_int16(rank);
    select_channel(kChannel);
    skip_two_zones();
    // The comma separator puts the score in the print zone after the name, whatever the name's
    // length.
    put_item(standings.name[index], Separator::kComma);
    put_item(standings.score[index], Separator::kEnd);
  }
  close_channels({kChannel});
}

}  // namespace felt
