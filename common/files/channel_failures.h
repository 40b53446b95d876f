// How the operating system's refusals of a channel's calls become failures
// (the errno table of the files' decisions), and the diagnostic line that
// says which file and why. Shared by the channels and the replacement of
// files whole.
#pragma once

#include <string>
#include <string_view>

#include "common/files/channel.h"

namespace felt {

// The failure for an open that the system refused with `error`.
int open_failure(int error, ChannelMode mode);
// The failure for a refused write-out, truncation or close, and for every
// refused call of a file's replacement; on a device or a disk file.
int write_failure(int error, bool device);
// The failure for a refused read.
int read_failure(int error, bool device);

// "BULL.ANS (/srv/bbs/BULL.ANS: no space left on device)"
std::string about(std::string_view shown, std::string_view host, std::string_view what);
std::string about(const Channel& channel, std::string_view what);

// The failure for a refused write-out, truncation or close (`write_failure`),
// its diagnostic noted: `doing` and the system's reason for `error`.
int transfer_failure(const Channel& channel, int error, std::string_view doing = "");

// Ends the open or the transfer with `failure`, its diagnostic saying
// `detail`.
[[noreturn]] void refuse(int failure, std::string detail);

}  // namespace felt
