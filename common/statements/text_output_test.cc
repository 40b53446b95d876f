/*
 * Tests the text item writer against a real output channel 3 in a temporary directory. written_by
 * opens the file fresh, runs the statements, closes the channel and gives back the file's bytes,
 * so every case starts at column 0 of an empty file. The cases cover print zones, print-style and
 * write-style items, how escape bytes count toward the column, channel selection failures, and
 * when buffered bytes reach the operating system.
 */
#include "common/statements/text_output.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/failures/failures.h"
#include "common/files/channels.h"
#include "tests/test_util.h"

namespace felt {
namespace {

using testing::read_file;
using testing::TempDir;

// The bytes that `statements` write to channel 3 on a fresh file.
std::string written_by(const std::function<void()>& statements) {
  TempDir dir;
  testing::ScopedWorkingDirectory in_dir(dir.path());
  std::string path = dir.file("OUT.TXT");
  // Closes whatever earlier tests left open, so that channel 3 is free.
  reset_channels();
  open_channel("out.txt", 3, kDefaultRecordLength, ChannelMode::kOutput);
  statements();
  // Closing writes out the buffered bytes; without it the file could still be short when read.
  close_channels({3});
  return read_file(path);
}

// The plain-text bulletin's player line: two empty zones, the name, the score.
std::string player_line(const std::string& name, float score) {
  return written_by([&] {
    select_channel(3);
    // Two empty items each followed by a comma leave 28 blanks: two whole zones.
    put_item("", Separator::kComma);
    put_item("", Separator::kComma);
    put_item(name, Separator::kComma);
    put_item(score, Separator::kEnd);
  });
}

TEST(TextOutput, PrintZonesAfterNamesOfEveryLength) {
  const std::string zones(28, ' ');
  struct Case {
    std::string name;
    int blanks_after;
  } cases[] = {
      {"The House", 5},             // column 37 -> 42
      {std::string(13, 'x'), 1},    // column 41 -> 42
      {std::string(14, 'x'), 14},   // column 42 is a zone start: a full zone
      {"", 14},                     // column 28 likewise
      {std::string(30, 'x'), 12},   // 30 modulo 14 is 2
      {std::string(230, 'x'), 12},  // column 258 wraps to 2 in 8 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("name of " + std::to_string(c.name.size()) + " bytes");
    // On a channel the width is unlimited, so no case gets a line end before the score, not even
    // the 230-byte name.
    EXPECT_EQ(player_line(c.name, 1000.0f),
              zones + c.name + std::string(c.blanks_after, ' ') + " 1000 \r\n");
  }
}

TEST(TextOutput, PrintStyleItems) {
  struct Case {
    const char* what;
    std::function<void()> statement;
    std::string bytes;
  } cases[] = {
      {"empty string", [] { put_item("", Separator::kEnd); }, "\r\n"},
      {"integer 1", [] { put_item(std::int16_t{1}, Separator::kEnd); }, " 1 \r\n"},
      {"integer -32768", [] { put_item(std::int16_t{-32768}, Separator::kEnd); }, "-32768 \r\n"},
      {"integer -7", [] { put_item(std::int16_t{-7}, Separator::kEnd); }, "-7 \r\n"},
      {"single -250", [] { put_item(-250.0f, Separator::kEnd); }, "-250 \r\n"},
      {"semicolon joins strings",
       [] {
         put_item("ab", Separator::kSemicolon);
         put_item("cd", Separator::kEnd);
       },
       "abcd\r\n"},
      {"title line",
       [] {
         put_item("", Separator::kComma);
         put_item("", Separator::kComma);
         put_item("Velvet Felt Showdown", Separator::kEnd);
       },
       std::string(28, ' ') + "Velvet Felt Showdown\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own fresh file. The statement selects channel 3 itself, because
    // written_by does not.
    EXPECT_EQ(written_by([&] {
                select_channel(3);
                c.statement();
              }),
              c.bytes);
  }
}

TEST(TextOutput, WriteStyleRecordHasNoBlanksOutsideQuotes) {
  std::string bytes = written_by([] {
    select_channel(3);
    use_write_style();
    put_item("", Separator::kSemicolon);
    put_item("The House", Separator::kSemicolon);
    put_item("02-14-1995", Separator::kComma);
    put_item(std::int16_t{1000}, Separator::kEnd);
    // Separator::kEnd returned the target to the console and the style to print style, so the
    // second record must select and switch again.
    select_channel(3);
    use_write_style();
    put_item("say \"hi\"", Separator::kSemicolon);
    put_item(std::int16_t{0}, Separator::kSemicolon);
    put_item(-7.0f, Separator::kEnd);
    put_item("back in print style", Separator::kEnd);  // the console now
  });
  // The inner double quotes are written as they stand, and the last item, which went to the
  // console, is absent.
  EXPECT_EQ(bytes, "\"\",\"The House\",\"02-14-1995\",1000\r\n\"say \"hi\"\",0,-7\r\n");
}

TEST(TextOutput, EscapeDoesNotAdvanceTheColumnButBoxBytesDo) {
  // ESC [ 0 m is 4 bytes of which 3 take a column; byte 186 takes one.
  std::string line = "\x1b[0m\xba";
  std::string bytes = written_by([&] {
    select_channel(3);
    put_item(line, Separator::kComma);
    put_item("x", Separator::kEnd);
  });
  // The four bytes leave column 4, so the comma writes 14 - 4 = 10 blanks.
  EXPECT_EQ(bytes, line + std::string(10, ' ') + "x\r\n");
}

TEST(TextOutput, SelectChannelFailures) {
  TempDir dir;
  testing::ScopedWorkingDirectory in_dir(dir.path());
  reset_channels();
  testing::write_file(dir.file("IN.TXT"), "x\r\n");
  open_channel("in.txt", 2, kDefaultRecordLength, ChannelMode::kInput);
  struct Case {
    int number;
    int failure;
  } cases[] = {{0, kBadFileNameOrNumber},
               {256, kBadFileNameOrNumber},
               {5, kBadFileNameOrNumber},
               {2, kBadFileMode}};
  // Channels 0 and 256 are out of range, 5 is not open, and 2 is open for input.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    try {
      select_channel(c.number);
      ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.number, c.failure);
    }
  }
  // Leaves channel 2 closed for later tests.
  reset_channels();
}

// What reaches the operating system and when: whole 512-byte buffers, the
// rest at the close, nothing appended.
TEST(TextOutput, SixHundredBytesReachTheDiskAs512ThenTheRestAtClose) {
  TempDir dir;
  testing::ScopedWorkingDirectory in_dir(dir.path());
  std::string path = dir.file("OUT.TXT");
  // The recorder notes the size of each write and the name of each system call.
  testing::FaultySystem recorder;
  testing::ScopedSystem scoped(recorder);
  reset_channels();
  open_channel("out.txt", 3, kDefaultRecordLength, ChannelMode::kOutput);
  const std::string line(98, 'a');  // 100 bytes with its line end
  // Five 100-byte lines make 500 bytes; the next 12 bytes fill the 512-byte buffer exactly.
  for (int i = 0; i < 5; ++i) {
    select_channel(3);
    put_item(line, Separator::kEnd);
  }
  select_channel(3);
  put_item(std::string(12, 'b'), Separator::kSemicolon);
  EXPECT_TRUE(recorder.write_sizes.empty());        // 512 bytes still buffered
  // These 86 bytes and the line end bring the total to 600, leaving 88 bytes in the buffer.
  put_item(std::string(86, 'b'), Separator::kEnd);  // the 513th byte writes out 512
  EXPECT_EQ(recorder.write_sizes, std::vector<std::size_t>{512});
  close_channels({3});
  std::string bytes = testing::read_file(path);
  ASSERT_EQ(bytes.size(), 600u);
  EXPECT_EQ(bytes.substr(598), "\r\n");
  std::vector<std::string> writes;
  for (const std::string& call : recorder.log) {
    if (call == "write") writes.push_back(call);
  }
  // One write for the full buffer and one at the close for the last 88 bytes.
  EXPECT_EQ(writes.size(), 2u);
}

}  // namespace
}  // namespace felt
