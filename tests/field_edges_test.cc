// The fields of a player file at their edges, read once from a disk file's
// buffer, where a field that lies whole in it is taken where it stands, and
// once a byte at a time, where every field is copied as it comes: both
// readings must give the fields expected. A quoted text field followed at
// once by a comma: values of 23 and 24 bytes (the longest kept inside a
// text object and the first that is not), a closing quote with no comma or
// at the end of the data, a NUL, a line end or a comma inside the quotes, a
// file that ends within the field. A number field followed by CR LF: a lone
// CR or LF, blanks, a value the scanner refuses. Each comes after a first
// field that fills the buffer for the rest.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/failures/failures.h"
#include "fuzz/field_reader_target.h"

namespace felt::testing {
namespace {

using namespace std::string_literals;

std::vector<std::string> g_broken;

void record_broken_property(const char* what) { g_broken.push_back(what); }

// A reading as the fuzz target's entry function notes it: each text as it
// is, each number as its bits, then the failure that ended the reading.
std::string number(float value) { return std::to_string(std::bit_cast<std::uint32_t>(value)); }
std::string failure(int number) { return "failure " + std::to_string(number); }

// Bytes with the line ends spelled out, for failure messages.
std::string shown(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\0') {
      out += "\\0";
    } else {
      out += c;
    }
  }
  return out;
}

std::string shown(const fuzz::Reading& reading) {
  std::string out;
  for (const std::string& field : reading) out += "[" + shown(field) + "] ";
  return out;
}

// Reads `fields` until a read fails, with `kinds` choosing which fields are
// numbers (bit i: the i-th of every eight) and `per_statement` fields to a
// read statement, from a disk file's buffer and a byte at a time.
void expect_reading(std::uint8_t kinds, int per_statement, const std::string& fields,
                    const fuzz::Reading& expected) {
  static fuzz::ThrowawayDir dir;
  const std::string path = dir.path() + "/EDGES.DAT";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << fields;
  g_broken.clear();
  fuzz::property_handler() = record_broken_property;
  const fuzz::Reading buffered =
      fuzz::read_file_through_channel(path, kinds, per_statement, fields.size());
  fuzz::OneByteReads one_byte_reads;
  os::System* real = os::use_system(&one_byte_reads);
  const fuzz::Reading by_bytes =
      fuzz::read_file_through_channel(path, kinds, per_statement, fields.size());
  os::use_system(real);
  fuzz::property_handler() = nullptr;
  for (const std::string& what : g_broken) ADD_FAILURE() << shown(fields) << ": " << what;
  EXPECT_EQ(buffered, expected) << "from the buffer: " << shown(fields) << "\n  expected "
                                << shown(expected) << "\n  got      " << shown(buffered);
  EXPECT_EQ(by_bytes, expected) << "a byte at a time: " << shown(fields) << "\n  expected "
                                << shown(expected) << "\n  got      " << shown(by_bytes);
}

struct Edge {
  std::string fields;
  fuzz::Reading expected;
};

TEST(FieldEdges, QuotedFieldsBeforeACommaReadAlikeBothWays) {
  const std::string k23(23, 'n');
  const std::string k24(24, 'n');
  const std::string end_failure = failure(kInputPastEndOfFile);
  const std::vector<Edge> edges = {
      {"\"" + k23 + "\",\"x\",", {k23, "x", end_failure}},
      {"\"" + k24 + "\",\"x\",", {k24, "x", end_failure}},
      {"\"\",\"\",\"\",", {"", "", "", end_failure}},
      {"\"ab\"\r\n\"cd\",", {"ab", "cd", end_failure}},
      {"\"ab\" ,\"cd\",", {"ab", "cd", end_failure}},
      {"\"ab\"cd,\"e\",", {"ab", "cd", "e", end_failure}},
      {"\"a,b\",\"c\r\nd\",", {"a,b", "c\r\nd", end_failure}},
      {"\"a\0b\",\"c\","s, {"ab", "c", end_failure}},
      {"\"ab\",", {"ab", end_failure}},
      {"\"ab\"", {"ab", end_failure}},
      {"\"ab", {"ab", end_failure}},
      {"\"" + k23 + "\"", {k23, end_failure}},
  };
  for (const Edge& edge : edges) {
    // Every field read as text, one to a statement.
    fuzz::Reading expected = {"lead"};
    expected.insert(expected.end(), edge.expected.begin(), edge.expected.end());
    expect_reading(0x00, 1, "\"lead\"," + edge.fields, expected);
  }
}

TEST(FieldEdges, NumberFieldsBeforeALineEndReadAlikeBothWays) {
  const std::string end_failure = failure(kInputPastEndOfFile);
  const std::vector<Edge> edges = {
      {"12\r\n34\r\n", {number(12), number(34), end_failure}},
      {"1.5E-\r\n7\r\n", {number(1.5f), number(7), end_failure}},
      {"1E99999\r\n5\r\n", {failure(kOverflow)}},
      {"--3\r\n5\r\n", {number(0), number(5), end_failure}},
      // A carriage return alone ends the line; the next one ends an empty
      // field, and its line feed goes with it.
      {"12\r\r\n34\r\n", {number(12), number(0), number(34), end_failure}},
      // Line feeds stay in a number field and the scanner passes over
      // them; the carriage return right behind the first goes with it.
      {"12\n\r\n34\r\n", {number(1234), end_failure}},
      {"12 \r\n34\r\n", {number(12), number(34), end_failure}},
      {"12\r", {number(12), end_failure}},
      {"12\r\n", {number(12), end_failure}},
      {"7,8\r\n", {number(7), number(8), end_failure}},
      {"\"7\"\r\n9\r\n", {number(0), number(9), end_failure}},
      {"1\0002\r\n3\r\n"s, {number(12), number(3), end_failure}},
  };
  for (const Edge& edge : edges) {
    // Every field read as a number, one to a statement, after a first one.
    fuzz::Reading expected = {number(1)};
    expected.insert(expected.end(), edge.expected.begin(), edge.expected.end());
    expect_reading(0xFF, 1, "1\r\n" + edge.fields, expected);
  }
  // Records as the game writes them: three texts and a number, one record
  // a statement.
  expect_reading(0x88, 4,
                 "\"0\",\"Card Shark Dee 0\",\"04-20-2026\",131231\r\n"
                 "\"1\",\"Insurance Vic 1\",\"10-15-2026\",78336.6\r\n",
                 {"0", "Card Shark Dee 0", "04-20-2026", number(131231), "1", "Insurance Vic 1",
                  "10-15-2026", number(78336.6f), failure(kInputPastEndOfFile)});
}

}  // namespace
}  // namespace felt::testing
