/*
 * Classifies a path as a device in two independent ways: colon_device_of matches a four-letter
 * prefix before a colon in any letter case, while reserved_device_of matches the last component's
 * name exactly, so it needs the path in capitals.
 */
#include "common/files/device_names.h"

#include "common/chars/capitals.h"

namespace felt {

DeviceName colon_device_of(std::string_view path) {
  if (path.size() < 5 || path[4] != ':') return DeviceName::kNone;
  std::string_view name = path.substr(0, 4);
  if (equal_apart_from_case(name, "KYBD")) return DeviceName::kKeyboard;
  if (equal_apart_from_case(name, "SCRN") || equal_apart_from_case(name, "CONS")) {
    return DeviceName::kScreen;
  }
  for (std::string_view port : {"COM1", "COM2", "LPT1", "LPT2", "LPT3", "PIPE"}) {
    if (equal_apart_from_case(name, port)) return DeviceName::kUnavailable;
  }
  return DeviceName::kNone;
}

DeviceName reserved_device_of(std::string_view full_path) {
  std::size_t separator = full_path.find_last_of("\\/:");
  std::string_view name = full_path.substr(separator == std::string_view::npos ? 0 : separator + 1);
  // For C:\BBS\NUL.TXT the last separator leaves NUL.TXT and this cut leaves NUL; with no dot,
  // find gives npos and substr keeps the whole name.
  name = name.substr(0, name.find('.'));
  if (name == "NUL") return DeviceName::kNull;
  if (name == "CON") return DeviceName::kConsole;
  for (std::string_view device :
       {"AUX", "PRN", "COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3"}) {
    if (name == device) return DeviceName::kUnavailable;
  }
  return DeviceName::kNone;
}

}  // namespace felt
