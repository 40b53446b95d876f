// Names that open a device rather than a file: the system's own forms with a
// colon (KYBD:, SCRN:, ...) and the reserved names of the old platform (NUL,
// CON, AUX, ...), which name their device in any directory and with any
// extension, so that a configuration carried over from there keeps working.
#pragma once

#include <string_view>

namespace felt {

enum class DeviceName {
  kNone,         // a file
  kKeyboard,     // KYBD: standard input
  kScreen,       // SCRN:, CONS: standard output
  kConsole,      // CON: standard input for input, standard output for output
  kNull,         // NUL: writes vanish, reads find the end of data at once
  kUnavailable,  // a port or printer this system has not got
};

// The device that `path` names by a colon form: at least five characters,
// the fifth a colon, the first four one of KYBD, SCRN, CONS, COM1, COM2,
// LPT1 to LPT3 or PIPE in any case ("scrn:x" -> kScreen). kNone otherwise.
DeviceName colon_device_of(std::string_view path);

// The device that a normalised full path names by its last component's
// name, before any dot (C:\BBS\NUL.TXT -> kNull, C:\CON -> kConsole,
// C:\LPT1.DAT -> kUnavailable, C:\NULL -> kNone). The path is in capitals.
DeviceName reserved_device_of(std::string_view full_path);

}  // namespace felt
