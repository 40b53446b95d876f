// The shortcuts for the common fields of a player file against the long way
// at their edges. A quoted text field followed at once by a comma: values
// of 23 and 24 bytes (the longest kept inside a text object and the first
// that is not), a closing quote with no comma or at the buffer's end, a
// NUL, a line end or a comma inside the quotes, a file that ends within the
// field. A number field followed by CR LF: a lone CR or LF, blanks, a value
// the scanner refuses. The fuzz target's entry function reads each file
// through a disk file's buffer and a byte at a time and compares the fields
// and the failure that ends the reading.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/field_reader_target.h"

namespace felt::testing {
namespace {

using namespace std::string_literals;

std::vector<std::string> g_broken;

void record_broken_property(const char* what) { g_broken.push_back(what); }

// Reads `input` (after the two bytes that choose the fields' kinds and how
// many a statement takes) both ways and reports what differs.
void expect_the_long_ways_fields(std::uint8_t kinds, std::uint8_t per_statement,
                                 const std::string& fields) {
  const std::string input =
      std::string{static_cast<char>(kinds), static_cast<char>(per_statement)} + fields;
  g_broken.clear();
  fuzz::property_handler() = record_broken_property;
  fuzz::fuzz_field_reader(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
  fuzz::property_handler() = nullptr;
  for (const std::string& what : g_broken) ADD_FAILURE() << fields << ": " << what;
}

TEST(QuotedFieldShortcut, GivesTheFieldsOfTheLongWayAtItsEdges) {
  const std::string k23(23, 'n');
  const std::string k24(24, 'n');
  const std::vector<std::string> cases = {
      "\"" + k23 + "\",\"x\",",
      "\"" + k24 + "\",\"x\",",
      "\"\",\"\",\"\",",
      "\"ab\"\r\n\"cd\",",
      "\"ab\" ,\"cd\",",
      "\"ab\"cd,\"e\",",
      "\"a,b\",\"c\r\nd\",",
      "\"a\0b\",\"c\","s,
      "\"ab\",",
      "\"ab\"",
      "\"ab",
      "\"" + k23 + "\"",
  };
  for (const std::string& fields : cases) {
    // Every field read as text, one to a statement; a first field that the
    // long way reads fills the buffer for the rest.
    expect_the_long_ways_fields(0x00, 0, "\"lead\"," + fields);
  }
}

TEST(NumberFieldShortcut, GivesTheFieldsOfTheLongWayAtItsEdges) {
  const std::vector<std::string> cases = {
      "12\r\n34\r\n",   "1.5E-\r\n7\r\n", "1E99999\r\n5\r\n", "--3\r\n5\r\n",
      "12\r\r\n34\r\n", "12\n\r\n34\r\n", "12 \r\n34\r\n",    "12\r",
      "12\r\n",         "7,8\r\n",        "\"7\"\r\n9\r\n",   "1\0002\r\n3\r\n"s,
  };
  for (const std::string& fields : cases) {
    // Every field read as a number, one to a statement, after a first one.
    expect_the_long_ways_fields(0xFF, 0, "1\r\n" + fields);
  }
  // Records as the game writes them: three texts and a number, one record
  // a statement.
  expect_the_long_ways_fields(0x88, 3,
                              "\"0\",\"Card Shark Dee 0\",\"04-20-2026\",131231\r\n"
                              "\"1\",\"Insurance Vic 1\",\"10-15-2026\",78336.6\r\n");
}

}  // namespace
}  // namespace felt::testing
