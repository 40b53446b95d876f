/*
 * Table-driven tests of both classifiers: each case pairs an input with its expected DeviceName,
 * and the loop streams the input into the failure message so that a failing row is named.
 */
#include "common/files/device_names.h"

#include <gtest/gtest.h>

namespace felt {
namespace {

// COM3: and CON: are not colon forms, and SCRN without its colon is too short, so each of them
// gives kNone.
TEST(DeviceNames, ColonForms) {
  struct Case {
    const char* path;
    DeviceName device;
  } cases[] = {
      {"KYBD:", DeviceName::kKeyboard},    {"scrn:", DeviceName::kScreen},
      {"Cons:x", DeviceName::kScreen},     {"COM2:", DeviceName::kUnavailable},
      {"pipe:", DeviceName::kUnavailable}, {"COM3:", DeviceName::kNone},
      {"SCRN", DeviceName::kNone},         {"CON:", DeviceName::kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(colon_device_of(c.path), c.device) << c.path;
}

TEST(DeviceNames, ReservedNamesInAnyDirectoryWithAnyExtension) {
  struct Case {
    const char* full_path;
    DeviceName device;
  } cases[] = {
      {"C:\\NUL", DeviceName::kNull},
      {"C:\\BBS\\DOOR\\NUL.ANS", DeviceName::kNull},
      {"C:\\BBS\\NUL.", DeviceName::kNull},
      {"C:\\CON", DeviceName::kConsole},
      {"C:\\TMP\\CON.TXT", DeviceName::kConsole},
      {"C:\\AUX", DeviceName::kUnavailable},
      {"C:\\PRN.DAT", DeviceName::kUnavailable},
      {"C:\\COM1", DeviceName::kUnavailable},
      {"C:\\COM4.X", DeviceName::kUnavailable},
      {"C:\\LPT3", DeviceName::kUnavailable},
      {"C:\\NUL\\FILE", DeviceName::kNone},  // a directory's name is no device
      {"C:\\NULL", DeviceName::kNone},
      {"C:\\COM5", DeviceName::kNone},
      {"C:\\LPT4", DeviceName::kNone},
      {"C:\\CONS", DeviceName::kNone},
      {"C:\\BULL.NUL", DeviceName::kNone},  // only the name counts, not the extension
      {"C:\\", DeviceName::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reserved_device_of(c.full_path), c.device) << c.full_path;
  }
}

}  // namespace
}  // namespace felt
