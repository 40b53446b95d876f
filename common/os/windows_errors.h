// Windows error codes, which descend from the old system's own, and the
// errno values that the channel code maps to failures. Plain numbers, so
// that the mapping builds and is tested on every platform; the Windows
// layer passes each GetLastError() through it.
#pragma once

namespace felt::windows_errors {

constexpr unsigned long kFileNotFound = 2;
constexpr unsigned long kPathNotFound = 3;
constexpr unsigned long kTooManyOpenFiles = 4;
constexpr unsigned long kAccessDenied = 5;
constexpr unsigned long kInvalidHandle = 6;
constexpr unsigned long kInvalidDrive = 15;
constexpr unsigned long kWriteProtect = 19;
constexpr unsigned long kNotReady = 21;
constexpr unsigned long kSharingViolation = 32;
constexpr unsigned long kLockViolation = 33;
constexpr unsigned long kHandleEndOfFile = 38;
constexpr unsigned long kHandleDiskFull = 39;
constexpr unsigned long kBadNetworkPath = 53;
constexpr unsigned long kFileExists = 80;
constexpr unsigned long kInvalidParameter = 87;
constexpr unsigned long kBrokenPipe = 109;
constexpr unsigned long kDiskFull = 112;
constexpr unsigned long kAlreadyExists = 183;
constexpr unsigned long kNoData = 232;
constexpr unsigned long kDirectoryName = 267;  // a file where a directory was wanted
constexpr unsigned long kDiskQuotaExceeded = 1295;

// The errno value (positive) that stands for `code`: file not found ->
// ENOENT ("File not found" on input), path not found -> ENOTDIR ("Path not
// found"), access denied -> EACCES ("Path/File access error"), a sharing or
// lock violation -> EBUSY and write protect -> EROFS ("Permission denied"),
// too many open files -> EMFILE ("Too many files"; "File not found" on
// input), disk full -> ENOSPC ("Disk full"), not ready ->
// os::kErrorNotReady ("Disk not ready"); any other code -> EINVAL, which
// the channels map as the last row of their table.
int errno_of(unsigned long code);

}  // namespace felt::windows_errors
