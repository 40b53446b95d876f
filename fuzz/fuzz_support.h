// What every fuzz target shares: how a broken property is reported, which
// failures a target expects, and a throwaway directory. The targets are
// header-only so that the libFuzzer programs and the corpus replay in the
// normal test run call the very same entry functions.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <random>
#include <string>
#include <system_error>

namespace felt::fuzz {

// Called with a description when a property fails. Without a handler the
// process aborts, which is how libFuzzer learns of the finding and keeps
// the input; the corpus replay installs one that records the finding.
using PropertyHandler = void (*)(const char* what);

inline PropertyHandler& property_handler() {
  static PropertyHandler handler = nullptr;
  return handler;
}

inline void check(bool holds, const char* what) {
  if (holds) return;
  if (property_handler() != nullptr) {
    property_handler()(what);
    return;
  }
  std::fprintf(stderr, "property failed: %s\n", what);
  std::abort();
}

// A failure that the code under test raises on purpose for some inputs is
// an answer, not a crash; any other number is a finding.
inline bool is_one_of(int number, std::initializer_list<int> expected) {
  for (int candidate : expected) {
    if (number == candidate) return true;
  }
  return false;
}

// A fresh directory under /tmp, named FZ and six capitals or digits, so
// that its name is its own normalised form and no other entry of /tmp can
// win the lookup for it. Removed with everything in it at process exit.
class ThrowawayDir {
 public:
  ThrowawayDir() {
    std::random_device seed;
    std::mt19937 random(seed());
    const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (;;) {
      std::string name = "FZ";
      for (int i = 0; i < 6; ++i) name += kAlphabet[random() % 36];
      path_ = "/tmp/" + name;
      std::error_code error;
      if (std::filesystem::create_directory(path_, error)) return;
      if (error) {
        std::fprintf(stderr, "cannot create %s: %s\n", path_.c_str(), error.message().c_str());
        std::abort();
      }
    }
  }
  ~ThrowawayDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ThrowawayDir(const ThrowawayDir&) = delete;
  ThrowawayDir& operator=(const ThrowawayDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace felt::fuzz
