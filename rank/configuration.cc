#include "rank/configuration.h"

#include "common/files/channels.h"
#include "common/statements/field_reader.h"

namespace felt {

namespace {

constexpr int kChannel = 2;

// One read statement of one text field; a failure shows the caller's site.
Text read_one_field(CallSite site = CallSite::current()) {
  begin_read(kChannel, site);
  Text value = read_text_field();
  end_read();
  return value;
}

}  // namespace

BulletinPaths read_configuration(std::string_view path) {
  open_channel(path, kChannel, kDefaultRecordLength, ChannelMode::kInput);
  // Six read statements, each a step of its own: the first four fields
  // are the game's own settings, and dropped.
  read_one_field();
  read_one_field();
  read_one_field();
  read_one_field();
  BulletinPaths paths;
  paths.colour = read_one_field();
  paths.plain = read_one_field();
  close_channels({kChannel});
  return paths;
}

}  // namespace felt
