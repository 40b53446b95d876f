// What a channel's failures tell the diagnostic line: the path as given, the
// host file, and the operating system's reason, for each kind of call.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "common/failures/diagnostic.h"
#include "common/failures/failures.h"
#include "common/files/channels.h"
#include "tests/test_util.h"

namespace felt {
namespace {

using testing::FaultySystem;
using testing::ScopedSystem;

// `dir_` is declared before `cwd_`, so it exists when `cwd_` takes its path, and `cwd_` is
// destroyed first.
class ChannelDiagnostics : public ::testing::Test {
 protected:
  // No channel is open and no detail is left over when a test starts.
  ChannelDiagnostics() : cwd_(dir_.path()) {
    reset_channels();
    clear_failure_detail();
  }
  // The same again on the way out, so a test that fails midway leaves no channel open for the next
  // one.
  ~ChannelDiagnostics() override {
    reset_channels();
    clear_failure_detail();
  }
  // The detail noted by the failure `action` raises.
  std::string detail_of(const std::function<void()>& action) {
    // Clearing first means the detail read back is only what `action` noted.
    clear_failure_detail();
    EXPECT_NE(testing::failure_of(action), 0);
    return failure_detail();
  }
  // The host file of `name`, inside the temporary directory.
  std::string host(const std::string& name) const { return dir_.file(name); }

  testing::TempDir dir_;
  testing::ScopedWorkingDirectory cwd_;
};

// Each kind of refused call should name the shown path in capitals and its host file. For a file
// that is created new, the host file has the capitalised name. After the host file come the step,
// when there is one, and the system's reason.
TEST_F(ChannelDiagnostics, OpenWriteReadAndClose) {
  testing::write_file(host("in.dat"), "abc");
  FaultySystem system;
  ScopedSystem scoped(system);
  system.fail_every("open", EACCES);
  EXPECT_EQ(detail_of([] { open_channel("in.dat", 2, -1, ChannelMode::kInput); }),
            "IN.DAT (" + host("in.dat") + ": permission denied)");
  system.fail_every("create", EROFS);
  EXPECT_EQ(detail_of([] { open_channel("new.dat", 2, -1, ChannelMode::kOutput); }),
            "NEW.DAT (" + host("NEW.DAT") + ": cannot create: read-only file system)");

  // With the failing call switched off, the open below succeeds.
  system.fail_every("", 0);
  open_channel("in.dat", 2, -1, ChannelMode::kInput);
  EXPECT_EQ(failure_detail(), "") << "a successful open leaves no detail behind";
  system.fail_every("read", EIO);
  EXPECT_EQ(detail_of([] { channel_take_byte(*find_channel(2)); }),
            "IN.DAT (" + host("in.dat") + ": input/output error)");
  system.fail_every("", 0);
  close_channels({2});

  open_channel("out.dat", 3, -1, ChannelMode::kOutput);
  channel_put_byte(*find_channel(3), 'x');
  system.fail_every("write", ENOSPC);
  // The byte waits in the buffer until the close writes it out, so the refused write shows up as
  // the close's failure.
  EXPECT_EQ(detail_of([] { close_channels({3}); }),
            "OUT.DAT (" + host("OUT.DAT") + ": no space left on device)");
  system.fail_every("", 0);
  open_channel("out.dat", 3, -1, ChannelMode::kOutput);
  system.fail_every("close", EIO);
  EXPECT_EQ(detail_of([] { close_channels({3}); }),
            "OUT.DAT (" + host("OUT.DAT") + ": cannot close the new file: input/output error)");
  system.fail_every("", 0);
  open_channel("out.dat", 3, -1, ChannelMode::kOutput);
  system.fail_every("replace", ENOSPC);
  EXPECT_EQ(detail_of([] { close_channels({3}); }),
            "OUT.DAT (" + host("OUT.DAT") +
                ": cannot put the new file in its place: no space left on device)");
  system.fail_every("", 0);
  // Here the open itself fails, when it makes the new file beside the old one.
  system.fail_every("create_new", EIO);
  EXPECT_EQ(
      detail_of([] { open_channel("out.dat", 3, -1, ChannelMode::kOutput); }),
      "OUT.DAT (" + host("OUT.DAT") + ": cannot make a new file beside it: input/output error)");
}

TEST_F(ChannelDiagnostics, RefusalsBeforeTheHostIsAsked) {
  // The detail is only the shown path, noted when the open began, because the step that refuses
  // adds nothing to it.
  EXPECT_EQ(detail_of([] { open_channel("a+b", 2, -1, ChannelMode::kOutput); }), "A+B");
  EXPECT_EQ(detail_of([] { open_channel("com1:", 2, -1, ChannelMode::kOutput); }),
            "COM1: (a device this system has not got)");
  EXPECT_EQ(detail_of([] { open_channel("nodir\\x", 2, -1, ChannelMode::kOutput); }),
            "NODIR\\X (no directory NODIR in " + dir_.path() + ")");
}

}  // namespace
}  // namespace felt
