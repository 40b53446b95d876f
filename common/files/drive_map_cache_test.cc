#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include "common/failures/diagnostic.h"
#include "common/failures/failures.h"
#include "common/files/drive_map.h"
#include "tests/test_util.h"

namespace felt {
namespace {

// One drive variable and a working directory that a test can change, with
// a count of the readings.
class CountingSystem : public os::System {
 public:
  int working_directory(std::string& path) override {
    ++directory_reads;
    if (directory_error != 0) return -directory_error;
    path = directory;
    return 0;
  }
  bool environment_variable(const std::string& name, std::string& value) override {
    ++variable_reads;
    if (name != "FELT_DRIVE_D" || !drive_d) return false;
    value = *drive_d;
    return true;
  }

  std::string directory = "/srv/bbs";
  int directory_error = 0;
  std::optional<std::string> drive_d = "/srv";
  int directory_reads = 0;
  int variable_reads = 0;
};

TEST(DriveMapCache, ARunReadsTheVariablesAndTheWorkingDirectoryOnce) {
  CountingSystem system;
  testing::ScopedSystem scoped(system);
  {
    DriveMapCache cache;
    EXPECT_EQ(drive_map_problem(), std::nullopt);
    EXPECT_EQ(read_drive_map(true).current_rest, "bbs");
    // Neither change is seen while the cache lives.
    system.directory = "/srv/door";
    system.drive_d = "/elsewhere";
    EXPECT_EQ(read_drive_map(true).current_rest, "bbs");
    EXPECT_EQ(read_drive_map(false).roots['D' - 'A'], "/srv");
    EXPECT_EQ(system.directory_reads, 1);
    EXPECT_EQ(system.variable_reads, kDriveCount);
  }
  // Without one, every call reads them anew: /srv/door is on C: now.
  EXPECT_EQ(read_drive_map(true).current_rest, "srv/door");
  EXPECT_EQ(read_drive_map(true).roots['D' - 'A'], "/elsewhere");
  EXPECT_EQ(system.directory_reads, 3);
  EXPECT_EQ(system.variable_reads, 3 * kDriveCount);
  // A new cache starts from nothing.
  DriveMapCache cache;
  system.directory = "/srv/bbs";
  system.drive_d = "/srv";
  EXPECT_EQ(read_drive_map(true).current_rest, "bbs");
}

TEST(DriveMapCache, AWorkingDirectoryThatCannotBeReadIsNotKept) {
  CountingSystem system;
  system.directory_error = EACCES;
  testing::ScopedSystem scoped(system);
  DriveMapCache cache;
  // The start-up check leaves the failure to the first relative path.
  EXPECT_EQ(drive_map_problem(), std::nullopt);
  EXPECT_EQ(testing::failure_of([] { read_drive_map(true); }), kDeviceUnavailable);
  EXPECT_EQ(testing::failure_of([] { read_drive_map(true); }), kDeviceUnavailable);
  EXPECT_EQ(system.directory_reads, 3);
  clear_failure_detail();
  system.directory_error = 0;
  EXPECT_EQ(read_drive_map(true).current_rest, "bbs");
}

}  // namespace
}  // namespace felt
