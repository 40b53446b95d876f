// Numbered channels: files opened on a path under a number from 1 to 255,
// each with its mode, its buffer, its column for output and its read
// position for input. Output goes to a disk file in 512-byte write-outs;
// input is read from one in larger blocks, which no file or screen can
// tell apart; a device takes and gives one byte at a time.
#pragma once

#include <cassert>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "common/failures/call_site.h"
#include "common/files/channel.h"

namespace felt {

// Opens `path` on channel `number` (1 to 255) for `mode`. `record_length` is
// -1 for the default. Raises "Bad file name or number", "Bad file name",
// "File already open", "Illegal function call", "File not found", "Path not
// found", "Too many files", "Permission denied", "Path/File access error",
// "Device I/O error" or "Device unavailable"; a new file that cannot be
// made beside the old one raises the write-out failures ("Disk full", ...).
// A regular file opened for output is replaced whole at its close: the
// bytes go to a new file beside it, which then takes its place in one step,
// and a failure before that removes the new file and leaves the old one as
// it was. A file that cannot be replaced faithfully (more than one name, an
// owner or attribute that the new file cannot be given, a directory that
// refuses the new file) is written in place, terminations held until its
// close, and emptied only when its first bytes are written out or at close.
// SCRN: and CONS: (output only) are standard output, KYBD: (input only)
// standard input, each with a one-byte buffer; the wrong mode gives "Bad
// file mode". COM1:, COM2:, LPT1: to LPT3: and PIPE: give "Device
// unavailable". A last component named NUL (any extension, any directory)
// is the null device, CON standard input or output by the mode, AUX, PRN,
// COM1 to COM4 and LPT1 to LPT3 "Device unavailable". A terminal opened as
// a device takes the bytes untranslated until the close. Channel number -1
// gives "Bad file name or number".
void open_channel(std::string_view path, int number, int record_length, ChannelMode mode,
                  CallSite site = CallSite::current());

// Closes each listed channel that is open, writing out its buffer; numbers
// not open are passed over. The empty list closes every channel. A refused
// write-out or close raises its failure after the channel is released. A
// replaced file is flushed and put in the place of the old one (its bytes
// copied into the old file when the system refuses that, as for a file
// another program holds open or a file mounted on its own), or, after a
// failure, dropped with the old file left as it was.
void close_channels(std::initializer_list<int> numbers = {}, CallSite site = CallSite::current());

// The open channel under `number`, or nullptr.
Channel* find_channel(int number);

// Output: adds one byte to the channel's buffer, writing out the full
// buffer first; keeps the column. Raises "Disk full" and the other
// write-out failures.
void channel_put_byte(Channel& channel, std::uint8_t byte);
// The same for each of `bytes` in turn, a buffer's worth at a time.
void channel_put_bytes(Channel& channel, std::string_view bytes);

// What a take gives at end of data.
constexpr int kEndOfData = -1;

// Input: the next byte, or kEndOfData (the physical end or the first byte
// 26). Raises "Device I/O error" or "Path/File access error" when a
// read is refused. Inline: the field reader takes every byte through it.
int channel_take_byte_slow(Channel& channel);
inline int channel_take_byte(Channel& channel) {
  if (channel.next < channel.limit) {
    channel.took_byte = true;
    return channel.buffer[channel.next++];
  }
  return channel_take_byte_slow(channel);
}

// Input: the bytes in the buffer that can be taken now without a read, up
// to (not including) a byte 26; empty when the buffer is used up. Taking
// the first `count` of them, at least one, is `channel_consume`, after
// which the last one can be pushed back: the field reader moves over runs
// of ordinary bytes at once.
inline std::string_view channel_available(const Channel& channel) {
  return {reinterpret_cast<const char*>(channel.buffer.get()) + channel.next,
          channel.limit - channel.next};
}
inline void channel_consume(Channel& channel, std::size_t count) {
  assert(count > 0 && count <= channel.limit - channel.next);
  channel.next += count;
  channel.took_byte = true;
}

// Input: where in the file, in bytes from its start, the next byte to take
// stands (or the end of data, once it is reached).
inline std::uint64_t channel_offset(const Channel& channel) {
  return channel.buffer_offset + channel.next;
}

// Makes the byte just taken the next one to be taken again; after end of
// data it does nothing, since end of data lasts anyway.
inline void channel_push_back(Channel& channel) {
  if (channel.took_byte) {
    --channel.next;
    channel.took_byte = false;
  }
}

// Forgets every channel without writing anything: a fresh start for a
// program run (or a test). Open descriptors are closed.
void reset_channels();

// The open's own rules, for a check of a path that opens nothing
// (output_check.h): the failure that an open for `mode` refused with errno
// `error` gives, and the detail that names the file:
// "BULL.ANS (/srv/bbs/BULL.ANS: permission denied)".
int open_refusal_failure(int error, ChannelMode mode);
std::string file_failure_detail(std::string_view shown, std::string_view host,
                                std::string_view what);

}  // namespace felt
