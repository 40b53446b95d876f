// Replays every fuzz target's corpus (fuzz/corpus/<target>/) through the
// target's own entry function, built here without libFuzzer, so that the
// normal test run keeps every seed and every past finding passing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/field_reader_target.h"
#include "fuzz/line_editor_target.h"
#include "fuzz/number_text_target.h"
#include "fuzz/path_rules_target.h"
#include "fuzz/scan_single_target.h"
#include "tests/test_util.h"

namespace felt::testing {
namespace {

namespace fs = std::filesystem;

using Entry = int (*)(const std::uint8_t*, std::size_t);

// Holds the messages of properties broken by the current input; it is cleared before each input so
// every failure is reported against the file that caused it.
std::vector<std::string> g_broken;

// Copies each message into a std::string, so the text outlives the call that reported it.
void record_broken_property(const char* what) { g_broken.push_back(what); }

fs::path corpus_of(const std::string& target) {
  // Goes up from this source file's own directory, tests/, to fuzz/corpus/<target>.
  return fs::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus" / target;
}

void replay(const std::string& target, Entry entry) {
  fs::path corpus = corpus_of(target);
  ASSERT_TRUE(fs::is_directory(corpus)) << corpus;
  std::vector<fs::path> inputs;
  for (const auto& file : fs::directory_iterator(corpus)) inputs.push_back(file.path());
  // Directory order is unspecified, so sorting keeps the replay order the same on every run.
  std::sort(inputs.begin(), inputs.end());
  // An empty corpus fails instead of passing with nothing replayed.
  ASSERT_FALSE(inputs.empty()) << corpus;
  // Set only after both checks, whose early return would otherwise leave this handler installed.
  fuzz::property_handler() = record_broken_property;
  for (const fs::path& input : inputs) {
    std::string bytes = read_file(input.string());
    g_broken.clear();
    // The entry's return value is ignored; only properties reported through the handler count.
    entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    for (const std::string& what : g_broken) {
      ADD_FAILURE() << target << " input " << input.filename() << ": " << what;
    }
  }
  fuzz::property_handler() = nullptr;
}

TEST(FuzzCorpus, FieldReader) { replay("field_reader", fuzz::fuzz_field_reader); }
TEST(FuzzCorpus, ScanSingle) { replay("scan_single", fuzz::fuzz_scan_single); }
TEST(FuzzCorpus, NumberText) { replay("number_text", fuzz::fuzz_number_text); }
TEST(FuzzCorpus, PathRules) { replay("path_rules", fuzz::fuzz_path_rules); }
TEST(FuzzCorpus, LineEditor) { replay("line_editor", fuzz::fuzz_line_editor); }

}  // namespace
}  // namespace felt::testing
