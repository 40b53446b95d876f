// Each Windows error class ends a file operation in its failure: the code
// goes through the Windows layer's mapping into a channel of a program,
// which names the failure and the file, and loses no byte of a file that
// was there.
#include "common/os/windows_errors.h"

#include <gtest/gtest.h>

#include <string>

#include "common/failures/diagnostic.h"
#include "common/failures/failures.h"
#include "common/files/channels.h"
#include "common/os/os.h"
#include "tests/memory_system.h"

namespace felt {
namespace {

namespace win = windows_errors;
using testing::MemorySystem;
using testing::raised_failure;

// What a program reports when the operating system answers with `code`
// while it opens a file to read, opens an existing file to write, creates a
// missing one, writes one out (or closes it), or reads one.
struct CodeRow {
  unsigned long code;
  const char* name;
  int open_input;
  int open_output;
  int create;
  int write_out;
  int read;
};

const CodeRow kCodeTable[] = {
    // A file that vanished while being opened for writing is created instead.
    {win::kFileNotFound, "file not found", kFileNotFound, 0, kPathNotFound, kPathFileAccessError,
     kPathFileAccessError},
    {win::kPathNotFound, "path not found", kPathNotFound, kPathNotFound, kPathNotFound,
     kPathFileAccessError, kPathFileAccessError},
    {win::kInvalidDrive, "invalid drive", kPathNotFound, kPathNotFound, kPathNotFound,
     kPathFileAccessError, kPathFileAccessError},
    {win::kAccessDenied, "access denied", kPathFileAccessError, kPathFileAccessError,
     kPathFileAccessError, kPathFileAccessError, kPathFileAccessError},
    {win::kSharingViolation, "sharing violation", kPermissionDenied, kPermissionDenied,
     kPermissionDenied, kPermissionDenied, kPermissionDenied},
    {win::kLockViolation, "lock violation", kPermissionDenied, kPermissionDenied, kPermissionDenied,
     kPermissionDenied, kPermissionDenied},
    {win::kWriteProtect, "write protect", kPermissionDenied, kPermissionDenied, kPermissionDenied,
     kPermissionDenied, kPermissionDenied},
    {win::kTooManyOpenFiles, "too many open files", kFileNotFound, kTooManyFiles, kTooManyFiles,
     kPathFileAccessError, kPathFileAccessError},
    // A full disk on creating a file is a full directory, as on the old system.
    {win::kDiskFull, "disk full", kFileNotFound, kTooManyFiles, kTooManyFiles, kDiskFull,
     kPathFileAccessError},
    {win::kHandleDiskFull, "handle disk full", kFileNotFound, kTooManyFiles, kTooManyFiles,
     kDiskFull, kPathFileAccessError},
    {win::kDiskQuotaExceeded, "disk quota exceeded", kFileNotFound, kTooManyFiles, kTooManyFiles,
     kDiskFull, kPathFileAccessError},
    {win::kNotReady, "not ready", kDiskNotReady, kDiskNotReady, kDiskNotReady, kDiskNotReady,
     kDiskNotReady},
    // Any other code, as the last row of the errno table.
    {win::kInvalidParameter, "invalid parameter", kFileNotFound, kTooManyFiles, kTooManyFiles,
     kPathFileAccessError, kPathFileAccessError},
    {win::kInvalidHandle, "invalid handle", kFileNotFound, kTooManyFiles, kTooManyFiles,
     kPathFileAccessError, kPathFileAccessError},
    {9999, "an unknown code", kFileNotFound, kTooManyFiles, kTooManyFiles, kPathFileAccessError,
     kPathFileAccessError},
};

constexpr const char* kOldBytes = "old bytes\r\n";

class WindowsErrors : public ::testing::Test {
 protected:
  WindowsErrors() : use_(system_) {
    reset_channels();
    system_.files["/BBS/IN.DAT"] = "in";
    system_.files["/BBS/OLD.DAT"] = kOldBytes;
  }
  ~WindowsErrors() override {
    reset_channels();
    clear_failure_detail();
  }

  // The failure of `action` with every `kind` of call failing with `code`,
  // checking that its diagnostic names the file and the system's reason.
  int failure_of(unsigned long code, const std::string& kind, const char* file,
                 const std::function<void()>& action) {
    int error = win::errno_of(code);
    system_.fail_every(kind, error);
    int failure = raised_failure(action);
    system_.fail_every("", 0);
    if (failure != 0 && failure != kPathNotFound) {
      EXPECT_NE(failure_detail().find(file), std::string::npos) << failure_detail();
      EXPECT_NE(failure_detail().find(os::error_text(error)), std::string::npos)
          << failure_detail();
    }
    reset_channels();
    return failure;
  }

  MemorySystem system_;
  testing::UseSystem use_;
};

TEST_F(WindowsErrors, EachCodeEndsEachFileOperationInItsFailure) {
  for (const CodeRow& row : kCodeTable) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(failure_of(row.code, "open_for_reading", "IN.DAT",
                         [] { open_channel("in.dat", 1, -1, ChannelMode::kInput); }),
              row.open_input);
    EXPECT_EQ(failure_of(row.code, "open_for_writing", "OLD.DAT",
                         [] { open_channel("old.dat", 1, -1, ChannelMode::kOutput); }),
              row.open_output);
    EXPECT_EQ(failure_of(row.code, "create_file", "NEW.DAT",
                         [] { open_channel("new.dat", 1, -1, ChannelMode::kOutput); }),
              row.create);
    // The new file's writing, flushing and closing, and the replace unless
    // it is refused in a way that copies the bytes in; the old file stays.
    // A file with two names is written in place and truncated first.
    int error = win::errno_of(row.code);
    bool copies_back = error == EACCES || error == EPERM || error == EBUSY;
    for (const char* kind : {"write", "flush", "close", "replace_file", "truncate"}) {
      SCOPED_TRACE(kind);
      if (std::string_view(kind) == "replace_file" && copies_back) continue;
      if (std::string_view(kind) == "truncate") system_.hard_linked.insert("/BBS/OLD.DAT");
      open_channel("old.dat", 1, -1, ChannelMode::kOutput);
      channel_put_byte(*find_channel(1), 'x');
      EXPECT_EQ(failure_of(row.code, kind, "OLD.DAT", [] { close_channels({1}); }), row.write_out);
      EXPECT_EQ(system_.files["/BBS/OLD.DAT"], kOldBytes);
      EXPECT_EQ(system_.files.size(), 2u) << "a new file was left";
      system_.hard_linked.clear();
    }
    open_channel("in.dat", 1, -1, ChannelMode::kInput);
    EXPECT_EQ(failure_of(row.code, "read", "IN.DAT", [] { channel_take_byte(*find_channel(1)); }),
              row.read);
    EXPECT_EQ(system_.files_left_open(), 0u);
    EXPECT_EQ(system_.files["/BBS/IN.DAT"], "in");
    system_.files.erase("/BBS/NEW.DAT");
  }
}

// A directory on the way that Windows cannot find or reach.
TEST_F(WindowsErrors, ADirectoryOnTheWayFailsTheOpen) {
  system_.directories.insert("/BBS/DATA");
  system_.files["/BBS/DATA/IN.DAT"] = "in";
  EXPECT_EQ(failure_of(win::kPathNotFound, "list_directory", "DATA",
                       [] { open_channel("data\\in.dat", 1, -1, ChannelMode::kInput); }),
            kPathNotFound);
  EXPECT_EQ(failure_of(win::kNotReady, "list_directory", "DATA",
                       [] { open_channel("data\\in.dat", 1, -1, ChannelMode::kOutput); }),
            kDiskNotReady);
  EXPECT_EQ(failure_of(win::kSharingViolation, "kind_of_path", "DATA",
                       [] { open_channel("data\\in.dat", 1, -1, ChannelMode::kInput); }),
            kPermissionDenied);
  EXPECT_EQ(system_.files["/BBS/DATA/IN.DAT"], "in");
}

}  // namespace
}  // namespace felt
