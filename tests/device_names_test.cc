// The old platform's device names as file names, through feltrank and
// feltconf: a configuration carried over that sends a bulletin to NUL
// switches that bulletin off, CON is the console, and the ports are
// unavailable. No file named after a device is ever made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/expected_bulletins.h"
#include "tests/test_util.h"

namespace felt::testing {
namespace {

// Writes the configuration as FELT.CFG and the two-player file, then runs feltrank in that
// directory. The default argument is lowercase felt.cfg, so each run depends on that name finding
// the uppercase file.
RunResult run_rank(const TempDir& dir, const std::string& config_bytes,
                   const std::vector<std::string>& args = {"felt.cfg"},
                   const std::string& input = "") {
  write_file(dir.file("FELT.CFG"), config_bytes);
  write_file(dir.file("PLAYERIN.DAT"), kTwoPlayerFile);
  return run_program_in(dir.path(), FELTRANK_PATH, args, input);
}

// These are the only files run_rank writes. A listing equal to this shows that no bulletin and no
// device-named file was created.
const std::vector<std::string> kInputFiles = {"FELT.CFG", "PLAYERIN.DAT"};

TEST(DeviceNameFiles, NulSwitchesABulletinOff) {
  // Both paths in each case name NUL, with extensions, a drive, relative directories and mixed
  // case. With both bulletins switched off, a run prints nothing and creates nothing.
  struct Case {
    const char* colour;
    const char* plain;
  } cases[] = {
      {"NUL", "nul"},
      {"nul.ans", "C:\\NUL.ASC"},
      {"nodir\\NUL", "..\\nul."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.colour) + " and " + c.plain);
    TempDir dir;
    RunResult run = run_rank(dir, config_with_bulletins(c.colour, c.plain));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(directory_names(dir.path()), kInputFiles);
  }
  // With only the colour path on NUL, the plain bulletin is still written, under the uppercase
  // name BULL.ASC.
  TempDir dir;
  RunResult run = run_rank(dir, config_with_bulletins("NUL", "bull.asc"));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(read_file(dir.file("BULL.ASC")), plain_expected(kTwoPlayerRows));
  EXPECT_EQ(directory_names(dir.path()),
            (std::vector<std::string>{"BULL.ASC", "FELT.CFG", "PLAYERIN.DAT"}));
}

TEST(DeviceNameFiles, ReadingNulFindsTheEndAtOnce) {
  TempDir dir;
  // The argument names NUL as the configuration, so the first read meets the end and the run stops
  // with status 1.
  RunResult run = run_rank(dir, config_with_bulletins("bull.ans", "bull.asc"), {"nul"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(is_failure_report(run.output, "Input past end of file", "FELTRANK")) << run.output;
  EXPECT_EQ(directory_names(dir.path()), kInputFiles);
}

TEST(DeviceNameFiles, ConIsTheConsole) {
  TempDir dir;
  // The plain bulletin on CON arrives in the captured output, while the colour bulletin still goes
  // to BULL.ANS.
  RunResult run = run_rank(dir, config_with_bulletins("bull.ans", "CON"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, plain_expected(kTwoPlayerRows));
  EXPECT_EQ(read_file(dir.file("BULL.ANS")), colour_expected(kTwoPlayerRows));
  EXPECT_FALSE(file_exists(dir.file("CON")));

  // For input, CON is standard input: the configuration typed or piped in.
  TempDir piped;
  // FELT.CFG is written empty, so a correct result can only come from the piped configuration. Its
  // plain path con.txt still reaches the output, so an extension does not stop CON from being the
  // console.
  run = run_rank(piped, "", {"con"}, config_with_bulletins("bull.ans", "con.txt"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, plain_expected(kTwoPlayerRows));
  EXPECT_EQ(read_file(piped.file("BULL.ANS")), colour_expected(kTwoPlayerRows));
}

TEST(DeviceNameFiles, PortsAndPrintersAreUnavailable) {
  // Each name, with or without a number or extension, fails before any file appears.
  for (const char* name : {"AUX", "prn", "COM1", "com4.ans", "LPT1", "lpt3.txt"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    RunResult run = run_rank(dir, config_with_bulletins("bull.ans", name));
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(is_failure_report(run.output, "Device unavailable", "FELTRANK")) << run.output;
    EXPECT_EQ(directory_names(dir.path()), kInputFiles);
  }
}

TEST(DeviceNameFiles, ConfigurationToNulLeavesNoFile) {
  TempDir dir;
  // Each answer ends with CR LF. The first answer names NUL as the configuration file, so the
  // directory stays empty.
  RunResult run = run_program_in(dir.path(), FELTCONF_PATH, {},
                                 "NUL\r\nC:\\DOOR.SYS\r\nBBS\r\nSam\r\nSysop\r\n\r\n\r\n2\r\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(directory_names(dir.path()).empty());
}

}  // namespace
}  // namespace felt::testing
