// Where a read failed, as a diagnostic names it: the file as given, the
// record and the line, what was met there, and the file on the host.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/files/channels.h"

namespace felt {

// The line of the channel's file on which the byte at `offset` stands: 1 +
// the line feeds before it (the field reader's own line ends do not count).
// Nothing for a device, whose bytes cannot be read again, or when reading
// the file again fails. Reads the file again only before the channel's
// buffer; called only on the way to a failure report.
std::optional<std::uint64_t> line_at(const Channel& channel, std::uint64_t offset);

// The detail of a failure met at `offset` while the channel's file was read,
// in record `record` (counted from 1; 0 outside the records):
//   "FELT.CFG line 5: the file ends before ... (/srv/bbs/felt/FELT.CFG)"
//   "PLAYERIN.DAT record 17, line 20: score "1E39" (/srv/bbs/felt/PLAYERIN.DAT)"
std::string read_failure_detail(const Channel& channel, std::uint64_t offset, int record,
                                std::string_view what);

// The same for a failure met while the field `name` (without an article:
// "score", "record count") was read, from the field reader's note of it:
// where the field begins and `name "raw text"` when its value was refused
// (the raw text as `shown_text` shows it), where the data ended and "the
// file ends before the <name>" followed by `ended_note` when it ended first,
// and where the channel stands and `name` alone for any other failure.
std::string field_failure_detail(const Channel& channel, int record, std::string_view name,
                                 std::string_view ended_note = {});

}  // namespace felt
