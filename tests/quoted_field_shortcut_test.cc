// The shortcut for a quoted field followed at once by a comma, the common
// field of a player file, against the long way at its edges: values of 23
// and 24 bytes (the longest kept inside a text object and the first that is
// not), a closing quote with no comma or at the buffer's end, a NUL, a line
// end or a comma inside the quotes, and a file that ends within the field.
// The fuzz target's entry function reads each file through a disk file's
// buffer and a byte at a time and compares the fields.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/field_reader_target.h"

namespace felt::testing {
namespace {

std::vector<std::string> g_broken;

void record_broken_property(const char* what) { g_broken.push_back(what); }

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
      std::string("\"a\0b\",\"c\",", 11),
      "\"ab\",",
      "\"ab\"",
      "\"ab",
      "\"" + k23 + "\"",
  };
  fuzz::property_handler() = record_broken_property;
  for (const std::string& fields : cases) {
    // Every field read as text, one to a statement; a first field that the
    // long way reads fills the buffer for the rest.
    const std::string input = std::string(2, '\0') + "\"lead\"," + fields;
    g_broken.clear();
    fuzz::fuzz_field_reader(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    for (const std::string& what : g_broken) ADD_FAILURE() << fields << ": " << what;
  }
  fuzz::property_handler() = nullptr;
}

}  // namespace
}  // namespace felt::testing
