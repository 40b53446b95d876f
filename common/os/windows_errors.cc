/*
 * Turns a Windows error code into the errno value that the channel code maps to a failure; codes
 * with no standard errno get the os constants.
 */
#include "common/os/windows_errors.h"

#include <cerrno>

#include "common/os/os.h"

namespace felt::windows_errors {

int errno_of(unsigned long code) {
  switch (code) {
    case kFileNotFound:
      return ENOENT;
    case kPathNotFound:
    case kInvalidDrive:
    case kBadNetworkPath:
    case kDirectoryName:
      return ENOTDIR;
    case kAccessDenied:
      return EACCES;
    case kSharingViolation:
    case kLockViolation:
      return EBUSY;
    case kWriteProtect:
      return EROFS;
    case kTooManyOpenFiles:
      return EMFILE;
    case kDiskFull:
    case kHandleDiskFull:
      return ENOSPC;
    case kDiskQuotaExceeded:
      return os::kErrorQuotaExceeded;
    case kNotReady:
      return os::kErrorNotReady;
    case kFileExists:
    case kAlreadyExists:
      return EEXIST;
    case kBrokenPipe:
    case kNoData:
      return EPIPE;
    case kInvalidHandle:
      return EBADF;
    // Every unlisted code lands here, kHandleEndOfFile and kInvalidParameter among them.
    default:
      return EINVAL;
  }
}

}  // namespace felt::windows_errors
