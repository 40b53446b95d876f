// What the bulletin maker takes from the configuration file.
#pragma once

#include <string>
#include <string_view>

#include "common/texts/text_store.h"

namespace felt {

struct BulletinPaths {
  Text colour;             // field 5
  Text plain;              // field 6
  std::string shown_path;  // the configuration's path as given, as diagnostics show it
  std::string host_path;   // where the configuration was found on the host
};

// Opens the configuration file at `path` and reads its first six fields;
// the first four are dropped. Raises the open failures ("Bad file name or
// number" for an empty path, "File not found", ...) and "Input past end of
// file" when it holds fewer than six fields, whose diagnostic names the
// line and the field that is missing.
BulletinPaths read_configuration(std::string_view path);

}  // namespace felt
