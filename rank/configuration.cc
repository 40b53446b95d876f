#include "rank/configuration.h"

#include "common/channels.h"
#include "common/field_reader.h"

namespace felt {

namespace {

constexpr int kChannel = 2;
constexpr int kDroppedFields = 4;  // the game's own settings

Text read_one_field() {
  begin_read(kChannel);
  Text value = read_text_field();
  end_read();
  return value;
}

}  // namespace

BulletinPaths read_configuration(std::string_view path) {
  open_channel(path, kChannel, kDefaultRecordLength, ChannelMode::kInput);
  for (int field = 0; field < kDroppedFields; ++field) read_one_field();
  BulletinPaths paths;
  paths.colour = read_one_field();
  paths.plain = read_one_field();
  close_channels({kChannel});
  return paths;
}

}  // namespace felt
