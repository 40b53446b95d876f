// A drive that is not ready (no medium in it) ends any file call in "Disk
// not ready", reading included, and the diagnostic says why.
#include <gtest/gtest.h>

#include "common/failures/diagnostic.h"
#include "common/failures/failures.h"
#include "common/files/channels.h"
#include "common/os/os.h"
#include "tests/test_util.h"

namespace felt {
namespace {

using testing::FaultySystem;
using testing::ScopedSystem;

class DriveNotReady : public ::testing::Test {
 protected:
  DriveNotReady() : cwd_(dir_.path()) { reset_channels(); }
  ~DriveNotReady() override {
    reset_channels();
    clear_failure_detail();
  }
  testing::TempDir dir_;
  testing::ScopedWorkingDirectory cwd_;
};

TEST_F(DriveNotReady, ReadIsDiskNotReady) {
  testing::write_file(dir_.file("IN.DAT"), "abc");
  FaultySystem system;
  ScopedSystem scoped(system);
  open_channel("in.dat", 2, -1, ChannelMode::kInput);
  system.fail_every("read", os::kErrorNotReady);
  EXPECT_EQ(testing::failure_of([] { channel_take_byte(*find_channel(2)); }), kDiskNotReady);
  EXPECT_EQ(failure_detail(), "IN.DAT (" + dir_.file("IN.DAT") + ": the drive is not ready)");
}

TEST_F(DriveNotReady, OpenForOutputLeavesTheOldFile) {
  testing::write_file(dir_.file("OUT.DAT"), "old");
  FaultySystem system;
  ScopedSystem scoped(system);
  system.fail_every("open", os::kErrorNotReady);
  EXPECT_EQ(testing::failure_of([] { open_channel("out.dat", 2, -1, ChannelMode::kOutput); }),
            kDiskNotReady);
  EXPECT_EQ(testing::read_file(dir_.file("OUT.DAT")), "old");
}

}  // namespace
}  // namespace felt
