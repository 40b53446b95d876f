#include "rank/configuration.h"

#include "common/failures/diagnostic.h"
#include "common/failures/failures.h"
#include "common/files/channels.h"
#include "common/statements/field_reader.h"
#include "common/statements/read_failures.h"

namespace felt {
namespace {

constexpr int kChannel = 2;

// What each field of the configuration is, for a diagnostic.
constexpr std::string_view kFieldNames[] = {
    "first field, the drop file's path",       "second field, the BBS name",
    "third field, the sysop's first name",     "fourth field, the sysop's last name",
    "fifth field, the colour bulletin's path", "sixth field, the plain-text bulletin's path",
};

[[gnu::cold, gnu::noinline]] void explain_field_failure(int field) {
  set_failure_detail(field_failure_detail(*find_channel(kChannel), 0, kFieldNames[field - 1]));
}

// One read statement of field `field` (from 1), a text field; a failure
// shows the caller's site, and its diagnostic which field was missing.
Text read_one_field(int field, CallSite site = CallSite::current()) {
  begin_read(kChannel, site);
  Text value;
  try {
    value = read_text_field();
  } catch (const Failure&) {
    explain_field_failure(field);
    throw;
  }
  end_read();
  return value;
}

}  // namespace

BulletinPaths read_configuration(std::string_view path) {
  open_channel(path, kChannel, kDefaultRecordLength, ChannelMode::kInput);
  BulletinPaths paths;
  paths.shown_path = find_channel(kChannel)->shown_path;
  paths.host_path = find_channel(kChannel)->host_path;
  // Six read statements, each a step of its own: the first four fields
  // are the game's own settings, and dropped.
  read_one_field(1);
  read_one_field(2);
  read_one_field(3);
  read_one_field(4);
  paths.colour = read_one_field(5);
  paths.plain = read_one_field(6);
  close_channels({kChannel});
  return paths;
}

}  // namespace felt
