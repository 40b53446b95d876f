#include "common/files/channels.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include "common/chars/capitals.h"
#include "common/failures/diagnostic.h"
#include "common/failures/failures.h"
#include "common/files/channel_failures.h"
#include "common/files/device_names.h"
#include "common/files/dos_path.h"
#include "common/files/replacement.h"
#include "common/os/os.h"

namespace felt {
namespace {

constexpr int kMaxChannel = 255;

std::array<std::unique_ptr<Channel>, kMaxChannel + 1> g_channels;

// Writes out the buffer; the failure number, or 0. The buffer counts as
// empty from the moment the write is attempted, whatever the disk took.
int write_out(Channel& channel) {
  os::System& system = os::current_system();
  if (channel.truncate_pending) {
    channel.truncate_pending = false;
    int error = system.truncate(channel.fd);
    if (error < 0) {
      channel.write_failed = true;
      channel.fill = 0;
      return transfer_failure(channel, -error);
    }
  }
  if (channel.fill == 0) return 0;
  std::size_t offered = channel.fill;
  channel.fill = 0;
  long written = system.write(channel.fd, channel.buffer.get(), offered);
  if (written < 0) {
    channel.write_failed = true;
    return transfer_failure(channel, static_cast<int>(-written));
  }
  if (static_cast<std::size_t>(written) < offered) {
    channel.write_failed = true;
    set_failure_detail(about(
        channel, "took " + std::to_string(written) + " of " + std::to_string(offered) + " bytes"));
    return channel.device ? kDeviceIoError : kDiskFull;
  }
  return 0;
}

// Releases the channel first, so that a failure raised here never meets the
// same channel again when the ending sequence closes what is left. A
// termination held while a file was written in place ends the run here,
// once that file is closed, and the line it writes says so.
void close_one(int number) {
  std::unique_ptr<Channel> channel = std::move(g_channels[number]);
  int failure = 0;
  if (channel->mode == ChannelMode::kOutput && !channel->write_failed) {
    failure = write_out(*channel);
  }
  if (channel->raw_terminal) os::current_system().leave_raw_mode(channel->fd);
  if (channel->old_fd >= 0 && channel->write_failed) {
    // Its failure is reported already, or is being now: the old file stays.
    int closing = drop_replacement(*channel);
    if (failure == 0) failure = closing;
  } else if (channel->old_fd >= 0) {
    failure = end_replacement(*channel, failure);
  } else if (!channel->console) {
    int error = os::current_system().close(channel->fd);
    if (error < 0 && failure == 0) failure = transfer_failure(*channel, -error);
  }
  if (channel->mode == ChannelMode::kOutput && !channel->console) {
    os::set_termination_note(failure != 0 ? ""
                                          : " after " + channel->full_path +
                                                " was written; no later file was begun");
    if (channel->held) os::release_termination_signals();
  }
  if (failure != 0) raise_failure(failure);
}

// "/srv/bbs/BULL.ANS" -> "/srv/bbs"
std::string_view directory_of(std::string_view host) {
  std::size_t slash = host.rfind('/');
  return slash == 0 || slash == std::string_view::npos ? "/" : host.substr(0, slash);
}

int open_host_file(const HostFile& file, ChannelMode mode, const std::string& shown) {
  os::System& system = os::current_system();
  switch (file.status) {
    case HostFile::Status::kMissingDirectory:
      refuse(kPathNotFound, shown + " (" + file.missing + ")");
    case HostFile::Status::kError:
      refuse(open_failure(file.error, mode), about(shown, file.path, os::error_text(file.error)));
    case HostFile::Status::kMissing:
      if (mode == ChannelMode::kInput) {
        refuse(kFileNotFound,
               shown + " (no such file in " + os::shown_host_path(directory_of(file.path)) + ")");
      }
      break;
    case HostFile::Status::kFound:
      break;
  }
  int fd;
  if (mode == ChannelMode::kInput) {
    fd = system.open_for_reading(file.path);
    if (fd == -ENOENT) refuse(kFileNotFound, about(shown, file.path, os::error_text(ENOENT)));
    if (fd < 0) refuse(open_failure(-fd, mode), about(shown, file.path, os::error_text(-fd)));
    return fd;
  }
  if (file.status == HostFile::Status::kFound) {
    fd = system.open_for_writing(file.path);
    if (fd != -ENOENT) {
      if (fd < 0) refuse(open_failure(-fd, mode), about(shown, file.path, os::error_text(-fd)));
      return fd;
    }
    // The entry is there but its file is not: a symbolic link to a file not
    // made yet (or a file that vanished since the lookup). Create what it
    // points to; a missing directory on the way is "Path not found".
    fd = system.open_or_create(file.path);
    if (fd < 0) {
      refuse(open_failure(-fd, mode),
             about(shown, file.path, "cannot create what it names: " + os::error_text(-fd)));
    }
    return fd;
  }
  fd = system.create_file(file.path);
  // Made since the lookup, by a run beside this one: open it as found.
  if (fd == -EEXIST) fd = system.open_for_writing(file.path);
  if (fd < 0) {
    std::string detail = about(shown, file.path, "cannot create: " + os::error_text(-fd));
    refuse(
        fd == -ENOSPC || fd == -os::kErrorQuotaExceeded ? kTooManyFiles : open_failure(-fd, mode),
        detail);
  }
  return fd;
}

}  // namespace

void open_channel(std::string_view path, int number, int record_length, ChannelMode mode,
                  CallSite site) {
  note_call_site(site);
  if (path.empty()) raise_failure(kBadFileNameOrNumber);
  // What any failure of the open concerns, unless a step says more.
  std::string shown = shown_path(path);
  set_failure_detail(shown);
  DeviceName device = colon_device_of(path);
  NormalisedPath normalised;
  if (device == DeviceName::kUnavailable) {
    refuse(kDeviceUnavailable, shown + " (a device this system has not got)");
  }
  if (device == DeviceName::kNone) {
    normalised = normalise_path(path);
    if (normalised.has_wildcard) raise_failure(kBadFileName);
  } else {
    // "scrn:" and "SCRN:" are the same device, whatever follows the colon.
    for (char c : path.substr(0, 5)) normalised.full += to_capital(c);
  }
  // -1 asks for something that no program of the system uses.
  if (number < 1 || number > kMaxChannel) raise_failure(kBadFileNameOrNumber);
  if (g_channels[number]) raise_failure(kFileAlreadyOpen);
  if (record_length <= 0 && record_length != kDefaultRecordLength) {
    raise_failure(kIllegalFunctionCall);
  }
  // The keyboard only gives bytes and the screen only takes them.
  if ((device == DeviceName::kKeyboard && mode != ChannelMode::kInput) ||
      (device == DeviceName::kScreen && mode != ChannelMode::kOutput)) {
    raise_failure(kBadFileMode);
  }
  if (mode == ChannelMode::kOutput) {
    for (const auto& other : g_channels) {
      if (other && other->full_path == normalised.full) raise_failure(kFileAlreadyOpen);
    }
  }
  if (device == DeviceName::kNone) device = reserved_device_of(normalised.full);
  if (device == DeviceName::kUnavailable) {
    refuse(kDeviceUnavailable, shown + " (a device this system has not got)");
  }

  auto channel = std::make_unique<Channel>();
  channel->number = number;
  channel->mode = mode;
  channel->full_path = normalised.full;
  channel->shown_path = shown;
  os::System& system = os::current_system();
  os::FileKind kind = os::FileKind::kCharDevice;
  bool console = device == DeviceName::kKeyboard || device == DeviceName::kScreen ||
                 device == DeviceName::kConsole;
  // What a termination from here until the close leaves: the file as it
  // was, or empty when the open creates it.
  if (mode == ChannelMode::kOutput && !console) {
    os::set_termination_note("; " + normalised.full + " was not written");
  }
  switch (device) {
    case DeviceName::kKeyboard:
    case DeviceName::kScreen:
    case DeviceName::kConsole:
      channel->console = true;
      channel->fd = mode == ChannelMode::kInput ? os::kStdin : os::kStdout;
      channel->host_path = mode == ChannelMode::kInput ? "standard input" : "standard output";
      break;
    case DeviceName::kNull:
      channel->host_path = os::kNullDevicePath;
      channel->fd =
          open_host_file({HostFile::Status::kFound, channel->host_path, 0, {}}, mode, shown);
      break;
    case DeviceName::kNone:
    case DeviceName::kUnavailable: {
      HostFile file = locate_on_host(normalised);
      channel->host_path = file.path;
      channel->fd = open_host_file(file, mode, shown);
      break;
    }
  }
  if (!channel->console) {
    int error = system.kind_of(channel->fd, kind);
    if (error < 0 || kind == os::FileKind::kDirectory) {
      system.close(channel->fd);
      if (error < 0) refuse(open_failure(-error, mode), about(*channel, os::error_text(-error)));
      refuse(kPathFileAccessError, about(*channel, "a directory, not a file"));
    }
  }
  channel->device = kind != os::FileKind::kRegular;
  // A terminal or serial line would turn each line feed of a bulletin into
  // a carriage return and a line feed; the bytes must pass as written.
  if (channel->device && !channel->console && mode == ChannelMode::kOutput &&
      system.is_terminal(channel->fd)) {
    channel->raw_terminal = system.enter_raw_output_mode(channel->fd) == 0;
    // Even a crash must leave the terminal as it was found.
    if (channel->raw_terminal) os::restore_terminal_on_crash_signals();
  }
  channel->capacity = channel->device               ? 1
                      : mode == ChannelMode::kInput ? kInputBlockBytes
                                                    : kChannelBufferBytes;
  channel->buffer = std::make_unique_for_overwrite<std::uint8_t[]>(channel->capacity);
  if (mode == ChannelMode::kOutput) {
    if (!channel->device) {
      begin_replacement(*channel);
    } else if (!channel->console) {
      // A device, a FIFO, a terminal, NUL: nothing to replace, and what is
      // written is gone; a termination waits for the close.
      channel->held = true;
      os::hold_termination_signals();
    }
  }
  g_channels[number] = std::move(channel);
  clear_failure_detail();
}

void close_channels(std::initializer_list<int> numbers, CallSite site) {
  note_call_site(site);
  if (numbers.size() == 0) {
    for (int number = 1; number <= kMaxChannel; ++number) {
      if (g_channels[number]) close_one(number);
    }
    return;
  }
  for (int number : numbers) {
    if (number >= 1 && number <= kMaxChannel && g_channels[number]) close_one(number);
  }
}

Channel* find_channel(int number) {
  if (number < 1 || number > kMaxChannel) return nullptr;
  return g_channels[number].get();
}

namespace {

// The output column after `byte`: 0 after a carriage return, one more after
// a printable byte (wrapping after 255, as the 8-bit column does); other
// control bytes leave it.
constexpr std::uint8_t column_after(std::uint8_t column, std::uint8_t byte) {
  if (byte == '\r') return 0;
  return byte >= 32 ? static_cast<std::uint8_t>(column + 1) : column;
}

// Room in the output buffer, after writing it out when it is full.
std::size_t output_room(Channel& channel) {
  if (channel.fill == channel.capacity) {
    int failure = write_out(channel);
    if (failure != 0) raise_failure(failure);
  }
  return channel.capacity - channel.fill;
}

}  // namespace

void channel_put_byte(Channel& channel, std::uint8_t byte) {
  if (channel.write_failed) return;
  output_room(channel);
  channel.buffer[channel.fill++] = byte;
  channel.column = column_after(channel.column, byte);
}

void channel_put_bytes(Channel& channel, std::string_view bytes) {
  while (!bytes.empty() && !channel.write_failed) {
    const std::string_view part = bytes.substr(0, output_room(channel));
    std::memcpy(channel.buffer.get() + channel.fill, part.data(), part.size());
    channel.fill += part.size();
    for (char byte : part) {
      channel.column = column_after(channel.column, static_cast<std::uint8_t>(byte));
    }
    bytes.remove_prefix(part.size());
  }
}

int channel_take_byte_slow(Channel& channel) {
  channel.took_byte = false;
  if (channel.at_end) return kEndOfData;
  if (channel.next == channel.fill) {
    long n = os::current_system().read(channel.fd, channel.buffer.get(), channel.capacity);
    if (n < 0) {
      refuse(read_failure(static_cast<int>(-n), channel.device),
             about(channel, os::error_text(static_cast<int>(-n))));
    }
    channel.buffer_offset += channel.fill;
    channel.fill = static_cast<std::size_t>(n);
    channel.next = 0;
    channel.limit = 0;
    if (n == 0) {
      channel.at_end = true;
      return kEndOfData;
    }
    const void* stop = std::memchr(channel.buffer.get(), 26, channel.fill);
    channel.limit = stop ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(stop) -
                                                    channel.buffer.get())
                         : channel.fill;
  }
  // Only byte 26 stops the fast path inside the buffer: end of data.
  if (channel.next == channel.limit) {
    channel.at_end = true;
    return kEndOfData;
  }
  channel.took_byte = true;
  return channel.buffer[channel.next++];
}

void reset_channels() {
  for (auto& channel : g_channels) {
    if (channel && channel->raw_terminal) os::current_system().leave_raw_mode(channel->fd);
    if (channel && channel->old_fd >= 0) {
      drop_replacement(*channel);
    } else if (channel && !channel->console) {
      os::current_system().close(channel->fd);
    }
    if (channel && channel->held) os::release_termination_signals();
    channel.reset();
  }
}

int open_refusal_failure(int error, ChannelMode mode) { return open_failure(error, mode); }

std::string file_failure_detail(std::string_view shown, std::string_view host,
                                std::string_view what) {
  return about(shown, host, what);
}

}  // namespace felt
