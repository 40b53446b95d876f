#include "common/files/channel_failures.h"

#include <cerrno>

#include "common/failures/diagnostic.h"
#include "common/failures/failures.h"
#include "common/os/os.h"

namespace felt {
namespace {

// Refusals that an open, a write-out and a close map alike: the system's
// own "no" (a read-only file, a directory) is an access error, a file held
// busy or on a read-only disk a denied permission. 0 for any other errno.
int refusal_failure(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EISDIR:
      return kPathFileAccessError;
    case EROFS:
    case ETXTBSY:
    case EBUSY:
      return kPermissionDenied;
    case os::kErrorNotReady:
      return kDiskNotReady;
    default:
      return 0;
  }
}

}  // namespace

int open_failure(int error, ChannelMode mode) {
  if (int failure = refusal_failure(error)) return failure;
  bool input = mode == ChannelMode::kInput;
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return kPathNotFound;
    case EIO:
      return kDeviceIoError;
    case ENXIO:
    case ENODEV:
      return kDeviceUnavailable;
    default:  // EMFILE, ENFILE, and what no row names
      return input ? kFileNotFound : kTooManyFiles;
  }
}

int write_failure(int error, bool device) {
  if (int failure = refusal_failure(error)) return failure;
  if (error == os::kErrorQuotaExceeded) return kDiskFull;
  switch (error) {
    case ENOSPC:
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

// A read refused because another program holds the file locked or shared
// (Windows refuses reads so; a POSIX read never does) fails as that open
// would; otherwise a device error or an access error.
int read_failure(int error, bool device) {
  switch (error) {
    case os::kErrorNotReady:
      return kDiskNotReady;
    case EROFS:
    case ETXTBSY:
    case EBUSY:
      return kPermissionDenied;
    default:
      return error == EIO || device ? kDeviceIoError : kPathFileAccessError;
  }
}

[[noreturn]] void refuse(int failure, std::string detail) {
  set_failure_detail(std::move(detail));
  raise_failure(failure);
}

std::string about(std::string_view shown, std::string_view host, std::string_view what) {
  std::string text(shown);
  text += " (";
  text += os::shown_host_path(host);
  text += ": ";
  text += what;
  text += ")";
  return text;
}

std::string about(const Channel& channel, std::string_view what) {
  return about(channel.shown_path, channel.host_path, what);
}

int transfer_failure(const Channel& channel, int error, std::string_view doing) {
  std::string what(doing);
  if (!what.empty()) what += ": ";
  what += os::error_text(error);
  set_failure_detail(about(channel, what));
  return write_failure(error, channel.device);
}

}  // namespace felt
