// A path checked as an open for output would take it, without opening,
// creating, emptying or waiting on anything: feltrank --check tells the
// sysop whether the night's run could write its bulletins, and changes
// nothing while it does.
#pragma once

#include <string>
#include <string_view>

#include "common/failures/call_site.h"

namespace felt {

struct OutputTarget {
  enum class Kind {
    kNew,       // missing: the open would create it (or the file a link names)
    kReplaces,  // an existing file
    kDevice,    // a device (NUL, /dev/null, a terminal): written as it stands
    kFifo,      // a FIFO: the run waits until a reader opens it
    kConsole,   // CON, SCRN: or CONS: standard output
  };
  Kind kind;
  std::string host_path;  // "/srv/bbs/BULL.ANS"; "standard output" for kConsole
};

// Checks `path` by the rules by which open_channel opens it for output (the
// path rules, the device names, the drives and the host lookup) and raises
// the failure, with the diagnostic, that the open would raise: "Bad file
// name or number" for an empty path, "Bad file name", "Path not found",
// "Device unavailable", "Bad file mode" for KYBD:, and for what the system
// refuses the failure of its errno ("Path/File access error" for a file or
// a directory the effective user may not write, "Permission denied" on a
// read-only file system, ...). An existing file is opened for writing
// without waiting and closed at once; for a missing one its directory must
// exist and take new entries.
OutputTarget check_output_path(std::string_view path, CallSite site = CallSite::current());

}  // namespace felt
