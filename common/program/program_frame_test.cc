/*
 * Tests the program frame in two ways: the failure report's exact bytes, and whole runs of
 * run_program in-process. The ProgramFrame fixture gives each test a fresh temporary working
 * directory and a FaultySystem. That system pretends standard input and output are terminals or
 * not, sets whether the window station is visible, and injects failed or short system calls. It is
 * installed only for the span of one run, with standard output captured. Expected reports are
 * built after the run from the code that `fail` recorded, so they match the frame's output byte
 * for byte.
 */
#include "common/program/program_frame.h"

#include <gtest/gtest.h>

#include <new>
#include <regex>

#include "common/failures/failures.h"
#include "common/files/channels.h"
#include "tests/test_util.h"

namespace felt {
namespace {

using testing::CapturedStdout;
using testing::FaultySystem;
using testing::read_file;
using testing::ScopedStdin;
using testing::ScopedSystem;

// "FELTTEST" is exactly eight characters, so it needs no padding, and 0x1234 is the first half of
// every location the regexes below expect; with takes_break_keys false, run_program ignores
// interrupt signals instead of catching breaks.
const ProgramInfo kTestProgram{"FELTTEST", 0x1234, false};

// The location code that the last failure raised through `fail` showed: the
// ending sequence notes its own calls, so it cannot be read after the run.
std::uint16_t g_code_at_failure = 0;

[[noreturn]] void fail(int number) {
  // The code is read before raise_failure, so `report` can pair it with the failure number and
  // rebuild the frame's report exactly.
  g_code_at_failure = noted_call_site_code();
  raise_failure(number);
}

// These cases check that the routine block and call code are printed as four upper-case hex digits
// (0xbeef gives BEEF) and that a short module name like "ABC" is padded with blanks to eight
// characters.
TEST(FailureReport, Bytes) {
  struct Case {
    int number;
    std::string_view module;
    std::uint16_t block;
    std::uint16_t call;
    std::string_view report;
  } cases[] = {
      {53, "FELTRANK", 0x1F2A, 0x00B7,
       "\r\nFile not found in module FELTRANK at address 1F2A:00B7\r\n"},
      {52, "FELTCONF", 0x0000, 0xABCD,
       "\r\nBad file name or number in module FELTCONF at address 0000:ABCD\r\n"},
      {100, "FELTWIPE", 0xFFFF, 0x0001,
       "\r\nUnprintable error in module FELTWIPE at address FFFF:0001\r\n"},
      {255, "FELTWIPE", 0x3A06, 0xbeef,
       "\r\nUnprintable error in module FELTWIPE at address 3A06:BEEF\r\n"},
      {1, "ABC", 0x000A, 0x0010,
       "\r\nUnprintable error in module ABC      at address 000A:0010\r\n"},
      {76, "FELTRANK", 0x1F2A, 0x0002,
       "\r\nPath not found in module FELTRANK at address 1F2A:0002\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failure_report(c.number, c.module, c.block, c.call), c.report)
        << "failure " << c.number;
  }
}

// Before the main routine runs there is no module or location, only the text between two line
// ends.
TEST(FailureReport, StartUpShortForm) {
  EXPECT_EQ(start_up_failure_report("Out of memory"), "\r\nOut of memory\r\n");
}

// What one whole run left: the captured standard output and the status run_program returned.
struct Outcome {
  std::string output;
  int status;
};

// Runs `routine` as a whole program in a fresh directory, with standard
// input and output counted as terminals or not as told.
class ProgramFrame : public ::testing::Test {
 protected:
  // dir_ is declared before cwd_ and members are built in that order, so the directory exists
  // before the working directory moves into it.
  ProgramFrame() : cwd_(dir_.path()) {}
  // Leaves no channel from the last run open for the next test.
  ~ProgramFrame() override { reset_channels(); }

  // By default both streams count as redirected and the station as visible, so no run pauses
  // unless a test asks for terminals.
  Outcome run(const std::function<void()>& routine, bool in_terminal = false,
              bool out_terminal = false, bool visible_station = true) {
    system_.pretend_terminals(in_terminal, out_terminal);
    system_.pretend_window_station(visible_station);
    ScopedSystem scoped(system_);
    CapturedStdout captured;
    // run_program returns instead of exiting, which is what lets the status be checked here.
    int status = run_program(kTestProgram, routine);
    return {captured.take(), status};
  }

  // Meaningful only after a routine that set g_code_at_failure, through fail or by hand.
  std::string report(int number) {
    return failure_report(number, "FELTTEST", 0x1234, g_code_at_failure);
  }

  testing::TempDir dir_;
  testing::ScopedWorkingDirectory cwd_;
  FaultySystem system_;
};

TEST_F(ProgramFrame, EndingsAndExitStatuses) {
  struct Case {
    const char* what;
    std::function<void()> routine;
    std::string output;  // the report is filled in after the run
    int failure;
    int status;
  } cases[] = {
      {"returns", [] {}, "", 0, kExitNormal},
      {"end_program", [] { end_program(); }, "", 0, kExitNormal},
      {"failure 100", [] { fail(100); }, "", 100, kExitFailure},
      {"failure 255", [] { fail(255); }, "", 255, kExitFailure},
      {"failure 62", [] { fail(kInputPastEndOfFile); }, "", 62, kExitFailure},
      {"no memory",
       [] {
         // The bad_alloc bypasses fail, so the code is noted here; the frame reports it as
         // kOutOfMemory.
         g_code_at_failure = noted_call_site_code();
         throw std::bad_alloc();
       },
       "", kOutOfMemory, kExitFailure},
      {"break", [] { throw BreakRequest{}; }, "*Break*", 0, kExitBreak},
  };
  for (Case& c : cases) {
    Outcome result = run(c.routine);
    // A failure number of 0 marks an ending with no report, where the listed output is expected as
    // it stands: nothing, or "*Break*" with no line end and no pause, since both streams are
    // redirected.
    std::string expected = c.failure != 0 ? report(c.failure) : c.output;
    EXPECT_EQ(result.output, expected) << c.what;
    EXPECT_EQ(result.status, c.status) << c.what;
  }
}

// An empty name gives "Bad file name or number" and a missing file gives "File not found". Two
// identical calls on different lines get different codes, while one lambda run twice gives the
// same report, so the code follows the call site, not the run.
TEST_F(ProgramFrame, LocationNamesTheFailingCall) {
  Outcome first = run([] { open_channel("", 2, -1, ChannelMode::kInput); });
  Outcome again = run([] { open_channel("", 2, -1, ChannelMode::kInput); });
  Outcome other = run([] { open_channel("missing.dat", 2, -1, ChannelMode::kInput); });
  std::regex form("\r\n(.*) in module FELTTEST at address 1234:([0-9A-F]{4})\r\n");
  std::smatch a, b, c;
  ASSERT_TRUE(std::regex_match(first.output, a, form)) << first.output;
  ASSERT_TRUE(std::regex_match(again.output, b, form)) << again.output;
  ASSERT_TRUE(std::regex_match(other.output, c, form)) << other.output;
  EXPECT_EQ(a[1], "Bad file name or number");
  EXPECT_EQ(c[1], "File not found");
  EXPECT_NE(a[2], b[2]);  // two lines of this file: two calls
  EXPECT_NE(a[2], c[2]);
  auto same_call = [] { open_channel("", 2, -1, ChannelMode::kInput); };
  EXPECT_EQ(run(same_call).output, run(same_call).output);
}

// The pause needs both terminals and a window station that someone sees (a
// Windows task that runs whether or not its user is logged on has none).
TEST_F(ProgramFrame, PauseOnlyWhenBothAreTerminalsOnAVisibleStation) {
  // pause_for_key writes a line end before the text and another after the key.
  const std::string pause = "\r\nHit any key to return to system\r\n";
  struct Case {
    bool in;
    bool out;
    bool visible;
    bool pauses;
  } cases[] = {{true, true, true, true},   {true, false, true, false},
               {false, true, true, false}, {false, false, true, false},
               {true, true, false, false}, {false, false, false, false}};
  for (const Case& c : cases) {
    std::string where = std::string("stdin ") + (c.in ? "terminal" : "redirected") + ", stdout " +
                        (c.out ? "terminal" : "redirected") +
                        (c.visible ? "" : ", window station not visible");
    {
      // Two bytes are given but the pause should take only one; a run with no pause reads none.
      ScopedStdin key("kz");
      Outcome failed = run([] { fail(kFileNotFound); }, c.in, c.out, c.visible);
      EXPECT_EQ(failed.output, report(kFileNotFound) + (c.pauses ? pause : "")) << where;
      EXPECT_EQ(failed.status, kExitFailure) << where;
    }
    {
      ScopedStdin key("k");
      Outcome broken = run([] { throw BreakRequest{}; }, c.in, c.out, c.visible);
      EXPECT_EQ(broken.output, "*Break*" + (c.pauses ? pause : "")) << where;
      EXPECT_EQ(broken.status, kExitBreak) << where;
    }
    {
      ScopedStdin key("k");
      // A normal end never pauses, even on a visible console.
      Outcome normal = run([] { end_program(); }, c.in, c.out, c.visible);
      EXPECT_EQ(normal.output, "") << where;
      EXPECT_EQ(normal.status, kExitNormal) << where;
    }
  }
}

// The pause reads a single byte in raw mode, so of "kz" only "k" is taken and "z" is left to read
// afterwards.
TEST_F(ProgramFrame, PauseWaitsForOneKey) {
  ScopedStdin keys("kz");
  run([] { fail(kFileNotFound); }, true, true);
  char rest[4];
  // n can be 0 or negative, so it is checked before it is used as a length.
  long n = os::current_system().read(os::kStdin, rest, sizeof rest);
  EXPECT_EQ(std::string(rest, n > 0 ? static_cast<std::size_t>(n) : 0), "z");
}

// A failure still closes every channel, so the 700 bytes on channel 2 and the unended line on
// channel 3 both reach their files, which the test expects under capitalised names.
TEST_F(ProgramFrame, FailureKeepsEveryByteOfEveryChannel) {
  Outcome result = run([] {
    open_channel("a.dat", 2, -1, ChannelMode::kOutput);
    open_channel("b.dat", 3, -1, ChannelMode::kOutput);
    for (char c : std::string(700, 'a')) channel_put_byte(*find_channel(2), c);
    for (char c : std::string("half a line")) channel_put_byte(*find_channel(3), c);
    fail(kOverflow);
  });
  EXPECT_EQ(result.output, report(kOverflow));
  EXPECT_EQ(result.status, kExitFailure);
  EXPECT_EQ(read_file(dir_.file("A.DAT")), std::string(700, 'a'));
  EXPECT_EQ(read_file(dir_.file("B.DAT")), "half a line");
}

// Channel 2's closing write is made short, which raises Disk full while closing. That report
// follows the main failure's, or stands alone after end_program, and the status is kExitFailure
// either way. Channel 3 still closes with all its bytes, and both channels are gone afterwards.
TEST_F(ProgramFrame, FailureWhileClosingIsReportedAndTheEndingCompletes) {
  for (bool normal_end : {false, true}) {
    FaultySystem& system = system_;
    Outcome result = run([&system, normal_end] {
      open_channel("a.dat", 2, -1, ChannelMode::kOutput);
      open_channel("b.dat", 3, -1, ChannelMode::kOutput);
      for (char c : std::string("0123456789")) channel_put_byte(*find_channel(2), c);
      for (char c : std::string("all of b")) channel_put_byte(*find_channel(3), c);
      // Channel 2 closes first: its write takes half.
      system.fail_call(system.calls() + 1, 0, /*short_write=*/true);
      if (normal_end) end_program();
      fail(kInputPastEndOfFile);
    });
    std::string location = "at address 1234:[0-9A-F]{4}\r\n";
    std::string disk_full = "\r\nDisk full in module FELTTEST " + location;
    std::string input_past_end = "\r\nInput past end of file in module FELTTEST ";
    input_past_end += location;
    input_past_end += disk_full;
    std::regex form(normal_end ? disk_full : input_past_end);
    EXPECT_TRUE(std::regex_match(result.output, form)) << result.output;
    EXPECT_EQ(result.status, kExitFailure);
    EXPECT_EQ(read_file(dir_.file("A.DAT")), "") << "made by the open, and left so";
    EXPECT_EQ(read_file(dir_.file("B.DAT")), "all of b");
    EXPECT_EQ(find_channel(2), nullptr);
    EXPECT_EQ(find_channel(3), nullptr);
    // The pending fault is cleared so the second pass starts from a system with no faults.
    system_ = FaultySystem{};
  }
}

TEST_F(ProgramFrame, EveryClosingFailureIsReportedOnce) {
  // The first run is a control: with no faults, three channels close normally and the status is 0.
  Outcome result = run(
      [] {
        for (int number : {2, 3, 4}) {
          open_channel("f" + std::to_string(number), number, -1, ChannelMode::kOutput);
          channel_put_byte(*find_channel(number), 'x');
        }
        end_program();
      },
      false, false);
  EXPECT_EQ(result.status, kExitNormal);
  system_ = FaultySystem{};
  // Every write now fails with ENOSPC. close_everything reports a failure and starts again for
  // each channel, so exactly three Disk full reports appear. The files still exist, since opening
  // them made them.
  system_.fail_every("write", ENOSPC);
  result = run([] {
    for (int number : {2, 3, 4}) {
      open_channel("g" + std::to_string(number), number, -1, ChannelMode::kOutput);
      channel_put_byte(*find_channel(number), 'x');
    }
    end_program();
  });
  std::string disk_full = "\r\nDisk full in module FELTTEST at address 1234:[0-9A-F]{4}\r\n";
  EXPECT_TRUE(std::regex_match(result.output, std::regex(disk_full + disk_full + disk_full)))
      << result.output;
  EXPECT_EQ(result.status, kExitFailure);
  for (const char* name : {"G2", "G3", "G4"}) EXPECT_TRUE(testing::file_exists(dir_.file(name)));
}

}  // namespace
}  // namespace felt
