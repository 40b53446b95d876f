// The field reader from a full buffer against a byte at a time: files made
// of the bytes that fields are built from are read once through a disk
// file's buffer, where a field that lies whole in it is taken where it
// stands, and once a byte at a time, where every field is copied as it
// comes. Both readings must give the same fields and end in the same
// failure; the fuzz target's entry function does the reading and the
// comparing.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "fuzz/field_reader_target.h"

namespace felt::testing {
namespace {

std::vector<std::string> g_broken;

void record_broken_property(const char* what) { g_broken.push_back(what); }

// A file of `size` bytes from the characters that decide fields, with
// ordinary runs of every length between them; the first two bytes choose
// the fields' kinds and how many a statement reads.
std::string random_input(std::mt19937& random, std::size_t size) {
  static const std::string kDeciding = std::string("\"\", \r\n\t\0\x1a", 9) + "1.5E-";
  std::string bytes;
  bytes.push_back(static_cast<char>(random() & 0xFF));
  bytes.push_back(static_cast<char>(random() & 0xFF));
  while (bytes.size() < size + 2) {
    if (random() % 3 == 0) {
      bytes.append(random() % 40, static_cast<char>('a' + random() % 26));
    } else {
      bytes.push_back(kDeciding[random() % kDeciding.size()]);
    }
  }
  return bytes;
}

TEST(FieldReaderDifferential, WholeFieldsAndSingleBytesGiveTheSameFields) {
  std::mt19937 random(20261213);
  fuzz::property_handler() = record_broken_property;
  for (int round = 0; round < 1500; ++round) {
    std::string input = random_input(random, random() % 300);
    g_broken.clear();
    fuzz::fuzz_field_reader(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    for (const std::string& what : g_broken) ADD_FAILURE() << "round " << round << ": " << what;
  }
  fuzz::property_handler() = nullptr;
}

}  // namespace
}  // namespace felt::testing
