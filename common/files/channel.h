// A numbered channel's state: its mode, paths, descriptors, buffer, column
// and read position. Shared by the channels, their failures and the
// replacement of files whole, which all work on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace felt {

enum class ChannelMode : int { kInput = 1, kOutput = 2 };

constexpr std::size_t kChannelBufferBytes = 512;
constexpr std::size_t kInputBlockBytes = std::size_t{64} * 1024;
constexpr int kDefaultRecordLength = -1;

struct Channel {
  int number = 0;
  ChannelMode mode = ChannelMode::kInput;
  std::string full_path;  // the normalised DOS form
  // For diagnostics: the path as given, in capitals, and the host file.
  std::string shown_path;
  std::string host_path;
  int fd = -1;
  bool device = false;
  // Standard input or output (KYBD:, SCRN:, CONS:, CON): the program's own,
  // never closed by the channel.
  bool console = false;
  // A terminal switched to raw output for the channel's life.
  bool raw_terminal = false;
  bool truncate_pending = false;
  // A regular file replaced whole at the close: `fd` is then the new file
  // made beside it, `old_fd` the old file, open since the open, `new_path`
  // the new file's host path and `final_path` the host path it replaces
  // (links followed, the entry's own name). `old_fd` is -1 for a file
  // written in place, and `held` says that terminations wait for its close.
  int old_fd = -1;
  std::string new_path;
  std::string final_path;
  bool held = false;
  bool write_failed = false;                   // never written to again; its bytes are dropped
  std::size_t capacity = kChannelBufferBytes;  // input: kInputBlockBytes; 1 on a device
  // `capacity` bytes, left unset until read or written: an input block that
  // a small file fills only in part touches no more memory than it holds.
  std::unique_ptr<std::uint8_t[]> buffer;
  std::size_t fill = 0;  // output: bytes waiting; input: bytes read in
  // Output: printable bytes since the last carriage return, modulo 256.
  std::uint8_t column = 0;
  // Input.
  std::size_t next = 0;    // next byte of `buffer` to take
  std::size_t limit = 0;   // bytes of `buffer` before its first byte 26
  bool at_end = false;     // end of data reached; lasts until the close
  bool took_byte = false;  // the last take gave a byte, not end of data
  // Where in the file `buffer` begins, in bytes from the file's start.
  std::uint64_t buffer_offset = 0;
};

}  // namespace felt
