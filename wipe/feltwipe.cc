#include "wipe/feltwipe.h"

#include <cstdint>

#include "common/files/channels.h"
#include "common/services/date_text.h"
#include "common/statements/text_output.h"

namespace felt {

const ProgramInfo kFeltwipeProgram{"FELTWIPE", 0x3A06, false};

namespace {

constexpr int kChannel = 2;
constexpr std::int16_t kHeaderValue = 1;  // first header line, and the record count
constexpr std::int16_t kHouseBankroll = 1000;
constexpr std::int16_t kNobodyScore = 0;

}  // namespace

void feltwipe_main_routine() {
  // The player file: the header (1, the date, the record count 1), then
  // the dealer's record in write style.
  open_channel("playerin.dat", kChannel, kDefaultRecordLength, ChannelMode::kOutput);
  select_channel(kChannel);
  put_item(kHeaderValue, Separator::kEnd);
  select_channel(kChannel);
  put_item(date_text(), Separator::kEnd);
  select_channel(kChannel);
  put_item(kHeaderValue, Separator::kEnd);
  select_channel(kChannel);
  use_write_style();
  put_item("", Separator::kSemicolon);
  put_item("The House", Separator::kSemicolon);
  put_item(date_text(), Separator::kSemicolon);
  put_item(kHouseBankroll, Separator::kEnd);
  close_channels({kChannel});

  open_channel("hiscore.dat", kChannel, kDefaultRecordLength, ChannelMode::kOutput);
  select_channel(kChannel);
  use_write_style();
  put_item("", Separator::kSemicolon);
  put_item("Nobody", Separator::kSemicolon);
  put_item(kNobodyScore, Separator::kEnd);
  close_channels({kChannel});
}

}  // namespace felt
