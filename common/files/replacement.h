// A regular file that an output channel writes replaces the old one only
// when it is complete: its bytes go to a new file beside the old one,
// `.<name>.<process id>.new` in the old file's own directory (a name that
// no lookup matches), which takes the old file's owner, group, permission
// bits, ACL and extended attributes, and which at the close is flushed and
// put in the old file's place in one step. A reader opens either the old
// file or the new one, never half of one.
//
// Written in place instead, decided before the first byte: a file with more
// than one name (the other names must see the new bytes), one whose owner,
// group or attributes the new file cannot be given, and one whose
// directory refuses the new file (no write permission, a read-only file
// system). Found only at the close: a system that refuses to put the new
// file in place (a file mounted on its own, another program holding it
// open on Windows) gets the new bytes copied into the old file.
#pragma once

#include "common/files/channel.h"

namespace felt {

// For `channel`, an output channel whose `fd` is a regular file just
// opened: makes the new file, which `fd` then is (the old file's descriptor
// kept as `old_fd`), after removing what earlier runs left of such files
// (older than an hour, or of this process id); or marks the channel for
// writing in place, terminations held. Raises the write-out failures
// ("Disk full", ...), the old file closed first.
void begin_replacement(Channel& channel);

// At the close of a replaced file, its buffer written out with `failure`
// (0 when it was not refused): flushes the new file, closes both files and
// puts the new one in the old one's place, then flushes the directory. On
// any failure the new file is removed and the old one stays as it was.
// Gives the failure, or 0.
int end_replacement(Channel& channel, int failure);

// Drops a replacement without putting it in place, after a failure of its
// writing: both files closed and the new one removed. Gives the failure of
// a refused close, or 0.
int drop_replacement(Channel& channel);

}  // namespace felt
