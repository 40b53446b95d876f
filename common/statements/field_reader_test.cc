// The field reader on real files: the bytes of each case are written to a
// file, opened on channel 2 and read field by field; the values and the
// bytes left behind the last read are compared.
#include "common/statements/field_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/failures/diagnostic.h"
#include "common/failures/failures.h"
#include "common/files/channels.h"
#include "common/numbers/number_scan.h"
#include "tests/test_util.h"

namespace felt {
namespace {

using namespace std::string_literals;

// The bytes with control bytes spelled out, for failure messages.
std::string shown(std::string_view bytes) {
  // Spells out the bytes for a failure message: carriage return, line feed and tab as backslash
  // letters, any other byte below 32 or from 127 up as \x with two hex digits, and the whole
  // wrapped in double quotes, so "a\r\n" shows as "a\r\n" with the escapes visible.
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 32 || c >= 127) {
      // Eight bytes hold the widest form, a backslash, x, two digits and the terminating NUL, with
      // room to spare.
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return "\"" + out + "\"";
}

// One action of a case: a text read, a number read, or the end of one read statement and the start
// of the next; a nonzero failure means the read must raise that number instead of giving a value.
struct Step {
  enum Kind { kText, kNumber, kNextStatement } kind;
  std::string text;  // kText: the value expected
  float number = 0;  // kNumber: the value expected
  int failure = 0;   // nonzero: the read raises this failure instead
};

// These fill the aggregate in member order; the failing forms leave the expected value empty,
// since a read that raises gives none to compare.
Step text(std::string value) { return {Step::kText, std::move(value), 0, 0}; }
Step number(float value) { return {Step::kNumber, "", value, 0}; }
Step text_fails(int failure) { return {Step::kText, "", 0, failure}; }
Step number_fails(int failure) { return {Step::kNumber, "", 0, failure}; }
// Ends the read statement and begins another on the same channel.
const Step kNext{Step::kNextStatement, "", 0, 0};

// Each case's bytes become the whole input file; its steps run from one begin_read, and rest is
// checked against every byte the channel still delivers after the last step, including after a
// read that raised.
struct Case {
  const char* about;
  std::string bytes;
  std::vector<Step> steps;  // one read statement, unless split by kNext
  std::string rest;         // what the channel still holds afterwards
};

// Three hundred bytes, more than the 200 bytes of text store room that the out-of-string-space
// test leaves.
const std::string kLong300 = std::string(150, 'x') + std::string(150, 'y');

// Cases holding a NUL use the std::string literal suffix so the NUL and the bytes behind it stay
// in the data; in `\0002` the escape is a NUL followed by the digit 2, and `\032` is byte 26.
const std::vector<Case> kCases = {
    {"player record: three text fields and a number, then the next line",
     "\"\",\"The House\",\"12-10-2024\",1000\r\nnext",
     {text(""), text("The House"), text("12-10-2024"), number(1000)},
     "next"},
    {"player file header: two texts and a count, one statement each",
     " 1 \r\n12-10-2024\r\n 7 \r\n",
     {text("1"), kNext, text("12-10-2024"), kNext, number(7)},
     ""},
    {"print form of 1 as text", " 1 \r\nx", {text("1")}, "x"},
    {"print form of 1 as number", " 1 \r\nx", {number(1)}, "x"},
    {"date as number gives the month, rest of line dropped",
     "12-10-2024\r\nnext\r\n",
     {number(12)},
     "next\r\n"},
    {"date as text", "12-10-2024\r\nnext\r\n", {text("12-10-2024")}, "next\r\n"},
    {"quoted date as number: the quote is ordinary, field runs to the comma",
     "\"12-10-2024\",5\r\n",
     {number(0), number(5)},
     ""},
    {"empty line as text", "\r\nx", {text("")}, "x"},
    {"empty line as number", "\r\nx", {number(0)}, "x"},
    {"comma between words, two statements", "abc,def\r\n", {text("abc"), kNext, text("def")}, ""},
    {"first statement leaves the channel just behind the comma",
     "abc,def\r\n",
     {text("abc")},
     "def\r\n"},
    {"comma at the very end of the data",
     "abc,",
     {text("abc"), text_fails(kInputPastEndOfFile)},
     ""},
    {"comma then line end gives one more, empty field", "abc,\r\n", {text("abc"), text("")}, ""},
    {"quoted field keeps its line end", "\"ab\r\ncd\",x", {text("ab\r\ncd"), text("x")}, ""},
    {"quoted field keeps commas, NUL dropped", "\"a,\0b\"\r\n"s, {text("a,b")}, ""},
    {"line feeds alone are dropped from a text field", "ab\ncd\n", {text("abcd")}, ""},
    {"one CR after a run of line feeds goes with them", "ab\n\n\rcd\r\nx", {text("abcd")}, "x"},
    {"LF CR LF: the second line feed starts a new run", "ab\n\r\ncd\r\nx", {text("abcd")}, "x"},
    {"only one CR goes with a run of line feeds", "ab\n\r\rcd\r\nx", {text("ab")}, "cd\r\nx"},
    {"unquoted: leading blanks and tabs, trailing blanks go; inner ones stay",
     "  \t ab \t x  \r\n",
     {text("ab \t x")},
     ""},
    {"unquoted: a trailing tab stays", "ab\t \r\n", {text("ab\t")}, ""},
    {"quoted: blanks at both ends stay", "  \"  ab  \"  \r\nx", {text("  ab  ")}, "x"},
    {"quoted field followed by more characters", "\"abc\"def,x", {text("abc"), text("def")}, "x"},
    {"quoted field, blanks and a comma", "\"abc\"  ,  x\r\n", {text("abc"), text("x")}, ""},
    {"quoted field, CR without LF", "\"abc\"\rx", {text("abc")}, "x"},
    {"quoted field, a line feed after it is the next field's", "\"abc\"\nx", {text("abc")}, "\nx"},
    {"quoted field, blanks, then a line end", "\"ab\"  \r\nx", {text("ab")}, "x"},
    {"quoted field, blanks, then a carriage return alone", "\"ab\" \rx", {text("ab")}, "x"},
    {"quoted field: one comma is passed with it, the next ends an empty field",
     "\"ab\",,x\r\n",
     {text("ab"), text("")},
     "x\r\n"},
    {"quoted field: a line feed after the blanks is the next field's",
     "\"ab\"  \nx",
     {text("ab")},
     "\nx"},
    {"quoted field at the end of data: the separator finds nothing", "\"ab\"  ", {text("ab")}, ""},
    {"a line end takes one line feed, not two", "ab\r\n\ncd\r\n", {text("ab")}, "\ncd\r\n"},
    {"number ended by a blank: blanks and one comma go with it",
     "1  ,  2 , ,3\r\n",
     {number(1), number(2), number(0)},
     "3\r\n"},
    {"number ended by a blank: blanks and a line end go with it",
     "1  \r\n2\r\n",
     {number(1), kNext, number(2)},
     ""},
    {"number ended by a blank: a line feed after it is the next field's",
     "1 \n2\r\nx",
     {number(1), number(2)},
     "x"},
    {"quoted field without a closing quote runs to the end of data",
     "\"abc\r\n",
     {text("abc\r\n")},
     ""},
    {"double quote after leading tabs: the text between the quotes",
     "\t\"ab\" x\r\n",
     {text("ab")},
     ""},
    {"double quotes inside an unquoted field are ordinary", "ab\"c\"d\r\n", {text("ab\"c\"d")}, ""},
    {"NUL dropped in a text field", "a\0b\0\r\n"s, {text("ab")}, ""},
    {"NUL dropped in a number field", "1\0002\r\n"s, {number(12)}, ""},
    {"byte 26 ends the data in the middle of a line",
     "ab\032cd\r\nef\r\n",
     {text("ab"), text_fails(kInputPastEndOfFile)},
     ""},
    {"byte 26 at once", "\0321\r\n", {number_fails(kInputPastEndOfFile)}, ""},
    {"empty file", "", {text_fails(kInputPastEndOfFile)}, ""},
    {"only blanks before the end of data", "   ", {number_fails(kInputPastEndOfFile)}, ""},
    {"a field of 300 characters", kLong300 + "\r\n", {text(kLong300)}, ""},
    {"numbers separated by blanks and a comma",
     "  1   2 , 3,4\r\nx",
     {number(1), number(2), number(3), number(4)},
     "x"},
    {"number fields carried across statements", "1 2\r\n", {number(1), kNext, number(2)}, ""},
    {"a blank is no terminator of a text field", "1 2\r\n", {text("1 2")}, ""},
    {"empty number field before a comma", ",5\r\n", {number(0), number(5)}, ""},
    {"number field: a line feed before the digits", "\n5\r\nx", {number(5)}, "x"},
    {"CR CR LF: two empty fields", "\r\r\nx", {text(""), text("")}, "x"},
    {"tab between digits does not end a number field", "1\t2\r\n", {number(12)}, ""},
    {"line feed between digits does not end a number field", "1\n2\r\nx", {number(12)}, "x"},
    {"the scanner's failure ends the read", "1E39\r\n", {number_fails(kOverflow)}, ""},
};

// dir_ is declared before in_dir_, so it is built first and its path exists when the working
// directory is set to it.
class FieldReaderTest : public ::testing::Test {
 protected:
  FieldReaderTest() : in_dir_(dir_.path()) {}
  // Clears the statement and the channels even when a case stopped partway, so the next test
  // starts with no read statement and no open channel 2.
  ~FieldReaderTest() override {
    end_read();
    reset_channels();
  }

  // Writes `bytes` to a fresh file and opens it for input on channel 2.
  void open_input(const std::string& bytes) {
    // Called for every case, as all of kCases reuse channel 2 within one test.
    reset_channels();
    // Named in capitals, as the programs store the files they create.
    testing::write_file(dir_.file("IN.TXT"), bytes);
    // The lower-case name must find the file written as IN.TXT.
    open_channel("in.txt", 2, kDefaultRecordLength, ChannelMode::kInput);
  }

  // The bytes the channel would still deliver.
  static std::string rest_of(int channel_number) {
    // The channel must be open: find_channel's result is used without a check; bytes are taken
    // until the first negative value.
    Channel& channel = *find_channel(channel_number);
    std::string rest;
    for (int c = channel_take_byte(channel); c >= 0; c = channel_take_byte(channel)) {
      rest.push_back(static_cast<char>(c));
    }
    return rest;
  }

  testing::TempDir dir_;
  testing::ScopedWorkingDirectory in_dir_;
};

// A case stops at its first failure; after the steps the statement is ended and whatever is left
// on the channel is compared with rest.
TEST_F(FieldReaderTest, ReadsTheFieldsOfEachCase) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.about) + ", bytes " + shown(c.bytes));
    open_input(c.bytes);
    begin_read(2);
    bool failed = false;
    // The failed flag keeps steps after a raised failure from running.
    for (std::size_t i = 0; i < c.steps.size() && !failed; ++i) {
      const Step& step = c.steps[i];
      std::string where = "read " + std::to_string(i + 1);
      try {
        if (step.kind == Step::kNextStatement) {
          end_read();
          begin_read(2);
        } else if (step.kind == Step::kText) {
          Text value = read_text_field();
          EXPECT_EQ(step.failure, 0)
              << where << ": expected failure " << step.failure << ", got text " << shown(value);
          EXPECT_EQ(std::string(value.data(), value.size()), step.text)
              << where << ": expected " << shown(step.text) << ", got " << shown(value);
        } else {
          float value = read_number_field();
          EXPECT_EQ(step.failure, 0)
              << where << ": expected failure " << step.failure << ", got number " << value;
          EXPECT_EQ(value, step.number) << where;
        }
      } catch (const Failure& failure) {
        failed = true;
        EXPECT_EQ(failure.number, step.failure) << where << ": unexpected failure";
        // A failure may only be the last step of its case: with three steps, a raise at step 2
        // gives 2 against 3 and fails.
        EXPECT_EQ(i + 1, c.steps.size()) << "a failure ends the case";
      }
    }
    // rest_of takes bytes straight from the channel, outside any read statement.
    end_read();
    std::string rest = rest_of(2);
    EXPECT_EQ(rest, c.rest) << "left on the channel: expected " << shown(c.rest) << ", got "
                            << shown(rest);
  }
}

// Gives 0 when begin_read returns without raising.
int begin_read_failure(int channel_number) {
  try {
    begin_read(channel_number);
  } catch (const Failure& failure) {
    return failure.number;
  }
  return 0;
}

// Channels 0, -1 and 256 lie outside 1 to 255; 4 and 255 lie inside but are not open; 3 is open
// for output; only 2, open for input, is accepted.
TEST_F(FieldReaderTest, BeginReadRefusesChannelsNotOpenForInput) {
  open_input("1\r\n");
  testing::write_file(dir_.file("OUT.TXT"), "");
  open_channel("out.txt", 3, kDefaultRecordLength, ChannelMode::kOutput);
  struct {
    int channel;
    int failure;
  } cases[] = {
      {0, kBadFileNameOrNumber},
      {-1, kBadFileNameOrNumber},
      {256, kBadFileNameOrNumber},
      {4, kBadFileNameOrNumber},
      {255, kBadFileNameOrNumber},
      {3, kInputPastEndOfFile},
      {2, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(begin_read_failure(c.channel), c.failure) << "channel " << c.channel;
    // Ended after every case, raised or not, so an accepted begin_read leaves no statement running
    // into the next.
    end_read();
  }
}

// Byte 26 ends the data after the first field; the two later statements each begin anew and still
// fail, so the end of data outlasts both the statement and a change from text to number reads.
TEST_F(FieldReaderTest, EndOfDataLastsForEveryLaterRead) {
  open_input("a\032b\r\n");
  begin_read(2);
  EXPECT_EQ(read_text_field(), make_text("a"));
  end_read();
  for (int i = 0; i < 2; ++i) {
    int failure = 0;
    begin_read(2);
    try {
      read_number_field();
    } catch (const Failure& raised) {
      failure = raised.number;
    }
    end_read();
    EXPECT_EQ(failure, kInputPastEndOfFile) << "read " << i + 1 << " after the byte 26";
  }
}

// A disk file is read in blocks; a field may start in one and end in the
// next, at any of its bytes. The next block fills the whole buffer, so
// nothing of the last one lingers in it: the longest value a text field
// holds, and blanks behind it.
TEST_F(FieldReaderTest, FieldsAcrossTheEndOfAReadBlock) {
  // Fields of every kind: a quoted field holding a blank, a quoted field, a number ended by a
  // blank then a comma, a number ended by a line end, and a quoted field with its comma.
  const std::string record = " \"ab c\",\"d\",-12.5 ,7\r\n\"e\",";
  const std::string long_field =
      std::string(kLongestText, 'y') + std::string(kInputBlockBytes - kLongestText, ' ');
  // The filler puts the record's first byte `shift` bytes before the block's end: with shift 1
  // only the leading blank is in the first block; with shift record.size() + 1 the whole record
  // is, and the long field starts on the block's last byte.
  for (std::size_t shift = 1; shift <= record.size() + 1; ++shift) {
    SCOPED_TRACE("record starts " + std::to_string(shift) + " bytes before the block's end");
    // A quoted filler, blanks and its line end, up to the record.
    const std::string filler(kLongestText, 'x');
    std::string bytes = "\"" + filler + "\"";
    // The filler's quoted field takes kLongestText + 2 bytes and the line end 2, so the blanks
    // bring the record's start to kInputBlockBytes - shift; kInputBlockBytes must exceed
    // kLongestText + record.size() + 5 or this count wraps.
    bytes += std::string(kInputBlockBytes - shift - bytes.size() - 2, ' ');
    bytes += "\r\n";
    bytes += record;
    bytes += long_field;
    open_input(bytes);
    begin_read(2);
    // The quoted filler's value is the kLongestText bytes between its quotes; the blanks and line
    // end behind it pass with it.
    EXPECT_EQ(read_text_field().size(), filler.size());
    EXPECT_EQ(read_text_field(), make_text("ab c"));
    EXPECT_EQ(read_text_field(), make_text("d"));
    // The blank ends this number, and the comma behind it passes with it, so the next read starts
    // at 7.
    EXPECT_EQ(read_number_field(), -12.5f);
    EXPECT_EQ(read_number_field(), 7.0f);
    EXPECT_EQ(read_text_field(), make_text("e"));
    // The last field's trailing blanks are dropped and the end of data ends it, leaving its
    // kLongestText bytes of y.
    EXPECT_EQ(read_text_field().size(), kLongestText);
    end_read();
    EXPECT_EQ(rest_of(2), "");
  }
}

TEST_F(FieldReaderTest, FieldTooLongForTheTextStoreIsOutOfStringSpace) {
  const std::string digits(300, '7');
  struct {
    const char* about;
    std::string bytes;
    bool as_number;
  } cases[] = {
      {"unquoted text", kLong300 + "\r\n", false},
      {"quoted text", "\"" + kLong300 + "\"\r\n", false},
      {"number", digits + "\r\n", true},
  };
  for (const auto& c : cases) {
    open_input(c.bytes);
    // Leave the store room for a short field, but not for 300 bytes.
    std::size_t taken = kTextStoreBytes - text_store_used() - 200;
    text_store_take(taken);
    int failure = 0;
    begin_read(2);
    try {
      if (c.as_number) {
        read_number_field();
      } else {
        read_text_field();
      }
    } catch (const Failure& raised) {
      failure = raised.number;
    }
    end_read();
    // Given back before the next case opens its file, so every case starts with the same room.
    text_store_give_back(taken);
    EXPECT_EQ(failure, kOutOfStringSpace) << c.about;
  }
}

// A failure of the reader's own notes the field for the diagnostic: where
// its first byte stands in the file (after its blanks) and, for a number the
// scanner refused, its raw text; where the data ended, when it ended first.
// A read that succeeds notes nothing.
TEST_F(FieldReaderTest, AFailedFieldIsNotedWhereItBegins) {
  // "1E39" starting two bytes before the first block's end: its raw text is
  // gathered from two blocks.
  const std::string filler(kLongestText, 'x');
  // The quoted filler takes kLongestText + 2 bytes and the blanks bring the comma to
  // kInputBlockBytes - 3, so `1` stands at kInputBlockBytes - 2: `1E` is in the first block and
  // `39` in the next.
  std::string across = "\"" + filler + "\"";
  across += std::string(kInputBlockBytes - 2 - across.size() - 1, ' ') + ",1E39\r\n";
  // start is the byte offset in the file, from 0, of the number field's first byte after its
  // blanks, or of the end of data: in "a,  1E39 ,b" the digit 1 stands at 4, and in "a,b,   " the
  // data ends at 7.
  struct {
    const char* about;
    std::string bytes;
    int texts_before;  // text fields read first, in the same statement
    std::uint64_t start;
    std::string raw;
    bool at_end;
    int failure;
  } cases[] = {
      {"refused number", "1E39\r\n", 0, 0, "1E39", false, kOverflow},
      {"after a field and blanks", "a,  1E39 ,b", 1, 4, "1E39", false, kOverflow},
      {"a percent sign", "x\r\n12.5%\r\n", 1, 3, "12.5%", false, kTypeMismatch},
      {"across two blocks", across, 1, kInputBlockBytes - 2, "1E39", false, kOverflow},
      {"a NUL inside", std::string("\r\n12\0E39,", 9), 1, 2, "12E39", false, kOverflow},
      {"line feeds inside", "1\n\n2E39\r\n", 0, 0, "1\n\n2E39", false, kOverflow},
      {"the data ends first", "a,b", 2, 3, "", true, kInputPastEndOfFile},
      {"blanks, then the end", "a,b,   ", 2, 7, "", true, kInputPastEndOfFile},
      {"a byte 26 ends the data", "a,\x1a,b", 1, 2, "", true, kInputPastEndOfFile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.about);
    open_input(c.bytes);
    begin_read(2);
    for (int i = 0; i < c.texts_before; ++i) read_text_field();
    // The text reads before the number succeed, so no field is noted yet.
    EXPECT_FALSE(take_failed_field().has_value()) << "a read that succeeds notes nothing";
    int failure = testing::failure_of([] { read_number_field(); });
    end_read();
    EXPECT_EQ(failure, c.failure);
    // The note outlives end_read; taking it once empties it, as the check after it shows.
    std::optional<FailedField> noted = take_failed_field();
    ASSERT_TRUE(noted.has_value());
    EXPECT_EQ(noted->start, c.start);
    EXPECT_EQ(noted->raw, c.raw);
    EXPECT_EQ(noted->at_end, c.at_end);
    EXPECT_FALSE(take_failed_field().has_value()) << "taken once";
  }
}

}  // namespace
}  // namespace felt
