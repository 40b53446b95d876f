/*
 * Keeps the program's numbered channels, 1 to 255, as a table of owned Channel objects.
 * open_channel checks the path, number, record length and mode, sends the keyboard and screen
 * names to standard input and output, and opens other paths as host files through locate_on_host;
 * find_channel hands an open channel to the byte routines. Output gathers in the channel's buffer
 * and goes out when the buffer is full or the channel closes, and a regular output file is emptied
 * only at its first write-out. Input comes a block at a time and ends at byte 26. Opening a host
 * file for output holds termination signals until the last output channel closes.
 */
#include "common/channels.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include "common/dos_path.h"
#include "common/failures.h"
#include "common/os.h"
#include "common/program_frame.h"

namespace felt {
namespace {

// Slot 0 is never used; the table has 256 entries so that a channel number indexes it directly.
constexpr int kMaxChannel = 255;

std::array<std::unique_ptr<Channel>, kMaxChannel + 1> g_channels;

// Compares only the first four bytes, folding a to z to capitals; the device names passed in are
// in capitals, and the caller has checked that the path holds at least five bytes.
bool is_letter_match(std::string_view path, std::string_view device) {
  for (std::size_t i = 0; i < 4; ++i) {
    char c = path[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c != device[i]) return false;
  }
  return true;
}

// The device a path such as "SCRN:" names, when it names one.
enum class SystemDevice { kNone, kKeyboard, kScreen, kUnavailable };

SystemDevice system_device_of(std::string_view path) {
  // The colon must be the fifth byte: "SCRN" alone or "SCRN.TXT" is an ordinary file name.
  if (path.size() < 5 || path[4] != ':') return SystemDevice::kNone;
  if (is_letter_match(path, "KYBD")) return SystemDevice::kKeyboard;
  if (is_letter_match(path, "SCRN") || is_letter_match(path, "CONS")) return SystemDevice::kScreen;
  // These device names are known but not provided, so opening one fails as an unavailable device.
  for (std::string_view name : {"COM1", "COM2", "LPT1", "LPT2", "LPT3", "PIPE"}) {
    if (is_letter_match(path, name)) return SystemDevice::kUnavailable;
  }
  return SystemDevice::kNone;
}

// Failures for an open that the operating system refused.
int open_failure(int error, ChannelMode mode) {
  bool input = mode == ChannelMode::kInput;
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kPathFileAccessError;
    case EROFS:
    case ETXTBSY:
    case EBUSY:
      return kPermissionDenied;
    case EMFILE:
    case ENFILE:
      // Too many open files counts as file not found for input and as too many files for output,
      // as any unlisted error does.
      return input ? kFileNotFound : kTooManyFiles;
    case EIO:
      return kDeviceIoError;
    case ENXIO:
    case ENODEV:
      return kDeviceUnavailable;
    default:
      return input ? kFileNotFound : kTooManyFiles;
  }
}

// Failures for a write-out, truncation or close that the system refused.
int write_failure(int error, bool device) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EISDIR:
      return kPathFileAccessError;
    case EROFS:
    case ETXTBSY:
    case EBUSY:
      return kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case EIO:
    case ENXIO:
    case ENODEV:
      return kDeviceIoError;
    default:
      return device ? kDeviceIoError : kPathFileAccessError;
  }
}

int read_failure(int error, bool device) {
  // On a device every read error is a device error; on a file only EIO is.
  return error == EIO || device ? kDeviceIoError : kPathFileAccessError;
}

// Writes out the buffer; the failure number, or 0. The buffer counts as
// empty from the moment the write is attempted, whatever the disk took.
int write_out(Channel& channel) {
  os::System& system = os::current_system();
  // The truncation put off from open happens here, once, before the first bytes go out, so a file
  // opened for output and closed with nothing written is still emptied.
  if (channel.truncate_pending) {
    channel.truncate_pending = false;
    int error = system.truncate(channel.fd);
    if (error < 0) {
      channel.write_failed = true;
      // The buffered bytes are dropped; write_failed makes later puts do nothing and makes close
      // skip the write-out.
      channel.fill = 0;
      return write_failure(-error, channel.device);
    }
  }
  if (channel.fill == 0) return 0;
  std::size_t offered = channel.fill;
  channel.fill = 0;
  long written = system.write(channel.fd, channel.buffer.data(), offered);
  if (written < 0) {
    channel.write_failed = true;
    return write_failure(static_cast<int>(-written), channel.device);
  }
  if (static_cast<std::size_t>(written) < offered) {
    channel.write_failed = true;
    // A short write is a device error on a device and a full disk on a file.
    return channel.device ? kDeviceIoError : kDiskFull;
  }
  return 0;
}

bool output_channel_open() {
  for (const auto& channel : g_channels) {
    if (channel && channel->mode == ChannelMode::kOutput) return true;
  }
  return false;
}

// Releases the channel first, so that a failure raised here never meets the
// same channel again when the ending sequence closes what is left. A hang-up
// or termination held while files were open for output ends the program
// once the last of them is closed.
void close_one(int number) {
  std::unique_ptr<Channel> channel = std::move(g_channels[number]);
  int failure = 0;
  if (channel->mode == ChannelMode::kOutput && !channel->write_failed) {
    failure = write_out(*channel);
  }
  // Channels at or below kStdout are the keyboard and screen on the standard streams, which stay
  // open.
  if (channel->fd > os::kStdout) {
    int error = os::current_system().close(channel->fd);
    // A close error is reported only when the write-out raised none.
    if (error < 0 && failure == 0) failure = write_failure(-error, channel->device);
  }
  bool ended_by_signal = false;
  // Held termination signals are released only once no output channel is left open.
  if (channel->mode == ChannelMode::kOutput && !output_channel_open()) {
    ended_by_signal = os::release_termination_signals() != 0;
  }
  if (failure != 0) raise_failure(failure);
  if (ended_by_signal) throw TerminationRequest{channel->full_path};
}

int open_host_file(const HostFile& file, ChannelMode mode) {
  os::System& system = os::current_system();
  switch (file.status) {
    case HostFile::Status::kMissingDirectory:
      raise_failure(kPathNotFound);
    case HostFile::Status::kError:
      raise_failure(open_failure(file.error, mode));
    case HostFile::Status::kMissing:
      // A missing file is only an error for input; for output it is created below.
      if (mode == ChannelMode::kInput) raise_failure(kFileNotFound);
      break;
    case HostFile::Status::kFound:
      break;
  }
  int fd;
  if (mode == ChannelMode::kInput) {
    fd = system.open_for_reading(file.path);
    // A file that vanished since the lookup reads as not found rather than as a general open
    // failure.
    if (fd == -ENOENT) raise_failure(kFileNotFound);
    if (fd < 0) raise_failure(open_failure(-fd, mode));
    return fd;
  }
  if (file.status == HostFile::Status::kFound) {
    fd = system.open_for_writing(file.path);
    // A file that vanished since the lookup is created like a missing one.
    if (fd != -ENOENT) {
      if (fd < 0) raise_failure(open_failure(-fd, mode));
      return fd;
    }
  }
  fd = system.create_file(file.path);
  // No space to create a file is reported as too many files.
  if (fd == -ENOSPC || fd == -EDQUOT) raise_failure(kTooManyFiles);
  if (fd < 0) raise_failure(open_failure(-fd, mode));
  return fd;
}

}  // namespace

void open_channel(std::string_view path, int number, int record_length, ChannelMode mode,
                  CallSite site) {
  note_call_site(site);
  if (path.empty()) raise_failure(kBadFileNameOrNumber);
  SystemDevice system_device = system_device_of(path);
  NormalisedPath normalised;
  if (system_device == SystemDevice::kUnavailable) raise_failure(kDeviceUnavailable);
  if (system_device == SystemDevice::kNone) {
    normalised = normalise_path(path);
    if (normalised.has_wildcard) raise_failure(kBadFileName);
  } else {
    // "scrn:" and "SCRN:" are the same device, whatever follows the colon.
    for (char c : path.substr(0, 5)) {
      // The device name is kept in capitals, so "scrn:" and "SCRN:" give the same full path for
      // the check below.
      normalised.full += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
  }
  // -1 asks for something that no program of the system uses.
  if (number < 1 || number > kMaxChannel) raise_failure(kBadFileNameOrNumber);
  if (g_channels[number]) raise_failure(kFileAlreadyOpen);
  // The record length must be positive or exactly kDefaultRecordLength.
  if (record_length <= 0 && record_length != kDefaultRecordLength) {
    raise_failure(kIllegalFunctionCall);
  }
  // The keyboard only gives bytes and the screen only takes them.
  if ((system_device == SystemDevice::kKeyboard && mode != ChannelMode::kInput) ||
      (system_device == SystemDevice::kScreen && mode != ChannelMode::kOutput)) {
    raise_failure(kBadFileMode);
  }
  if (mode == ChannelMode::kOutput) {
    // Output is refused when any open channel, in any mode, has the same full path; input opens
    // skip this check, so one file can be read on several channels.
    for (const auto& other : g_channels) {
      if (other && other->full_path == normalised.full) raise_failure(kFileAlreadyOpen);
    }
  }

  auto channel = std::make_unique<Channel>();
  channel->number = number;
  channel->mode = mode;
  channel->full_path = normalised.full;
  if (system_device == SystemDevice::kKeyboard) {
    channel->fd = os::kStdin;
  } else if (system_device == SystemDevice::kScreen) {
    channel->fd = os::kStdout;
  } else {
    // From before the file is created or emptied until it is closed whole.
    if (mode == ChannelMode::kOutput) os::hold_termination_signals();
    channel->fd = open_host_file(locate_on_host(normalised), mode);
  }
  os::FileKind kind = os::FileKind::kCharDevice;
  if (system_device == SystemDevice::kNone) {
    // Only host files are asked their kind; a device name keeps kCharDevice.
    int error = os::current_system().kind_of(channel->fd, kind);
    // A directory was opened, so it is closed before the failure.
    if (error < 0 || kind == os::FileKind::kDirectory) {
      os::current_system().close(channel->fd);
      raise_failure(error < 0 ? open_failure(-error, mode) : kPathFileAccessError);
    }
  }
  // Anything that is not a regular file counts as a device: a one-byte buffer, so every byte goes
  // out at once, and no truncation.
  channel->device = kind != os::FileKind::kRegular;
  channel->capacity = channel->device               ? 1
                      : mode == ChannelMode::kInput ? kInputBlockBytes
                                                    : kChannelBufferBytes;
  channel->buffer.resize(channel->capacity);
  channel->truncate_pending = mode == ChannelMode::kOutput && !channel->device;
  g_channels[number] = std::move(channel);
}

void close_channels(std::initializer_list<int> numbers, CallSite site) {
  note_call_site(site);
  // An empty list closes every open channel, from 1 upwards.
  if (numbers.size() == 0) {
    for (int number = 1; number <= kMaxChannel; ++number) {
      if (g_channels[number]) close_one(number);
    }
    return;
  }
  for (int number : numbers) {
    // Numbers out of range or not open are passed over without a failure.
    if (number >= 1 && number <= kMaxChannel && g_channels[number]) close_one(number);
  }
}

// Null for a number out of range or not open.
Channel* find_channel(int number) {
  if (number < 1 || number > kMaxChannel) return nullptr;
  return g_channels[number].get();
}

void channel_put_byte(Channel& channel, std::uint8_t byte) {
  // After a failed write, later bytes are dropped without a further failure.
  if (channel.write_failed) return;
  // A full buffer is written out before the byte is stored, so fill never exceeds capacity.
  if (channel.fill == channel.capacity) {
    int failure = write_out(channel);
    if (failure != 0) raise_failure(failure);
  }
  channel.buffer[channel.fill++] = byte;
  // The column counts printable bytes since the last carriage return; other control bytes leave it
  // as it is.
  if (byte == '\r') {
    channel.column = 0;
  } else if (byte >= 32) {
    ++channel.column;  // wraps after 255, as the 8-bit column does
  }
}

int channel_take_byte_slow(Channel& channel) {
  // Cleared first, so it is true only when this call returns a byte.
  channel.took_byte = false;
  if (channel.at_end) return -1;
  if (channel.next == channel.fill) {
    // A new block is read only once every buffered byte has been taken.
    long n = os::current_system().read(channel.fd, channel.buffer.data(), channel.capacity);
    if (n < 0) raise_failure(read_failure(static_cast<int>(-n), channel.device));
    channel.fill = static_cast<std::size_t>(n);
    channel.next = 0;
    channel.limit = 0;
    if (n == 0) {
      channel.at_end = true;
      return -1;
    }
    // limit is the offset of the first byte 26 in the block, or fill when there is none: for a
    // block "AB", 26, "C" it is 2, so A and B are returned, then end, and C never is.
    const void* stop = std::memchr(channel.buffer.data(), 26, channel.fill);
    channel.limit = stop ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(stop) -
                                                    channel.buffer.data())
                         : channel.fill;
  }
  // Only byte 26 stops the fast path inside the buffer: end of data.
  if (channel.next == channel.limit) {
    // at_end stays set, so later calls return -1 without reading again.
    channel.at_end = true;
    return -1;
  }
  channel.took_byte = true;
  return channel.buffer[channel.next++];
}

// Closes host files without writing out their buffers or releasing held signals; the standard
// streams stay open.
void reset_channels() {
  for (auto& channel : g_channels) {
    if (channel && channel->fd > os::kStdout) os::current_system().close(channel->fd);
    channel.reset();
  }
}

}  // namespace felt
