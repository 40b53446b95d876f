// Fuzz target: the path rules and the host lookup. The input is a path as
// a configuration file or a command line could give it. A sandbox system
// serves a small directory tree as if it were the whole host file system,
// with /bbs/door as the working directory, so that relative and absolute
// paths, `..`, symbolic links and names that differ only in case all find
// their way through a known tree and never into the real one.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/failures/failures.h"
#include "common/files/channels.h"
#include "common/files/dos_path.h"
#include "common/os/os.h"
#include "fuzz/fuzz_support.h"

namespace felt::fuzz {

constexpr std::size_t kMaxPathInput = 512;

// Host paths below `root` stand for the whole file system; nothing can be
// opened for output.
class SandboxSystem : public os::System {
 public:
  explicit SandboxSystem(std::string root) : root_(std::move(root)) {}
  int open_for_reading(const std::string& path) override {
    return System::open_for_reading(root_ + path);
  }
  int open_for_writing(const std::string&) override { return -EROFS; }
  int create_file(const std::string&) override { return -EROFS; }
  int kind_of_path(const std::string& path, os::FileKind& kind) override {
    return System::kind_of_path(root_ + path, kind);
  }
  int list_directory(const std::string& path, std::vector<std::string>& names) override {
    return System::list_directory(root_ + path, names);
  }
  int working_directory(std::string& path) override {
    path = "/bbs/door";
    return 0;
  }

 private:
  std::string root_;
};

// The tree: names in several cases for one file, names that the rules
// refuse, long names, a file where a directory is expected, and links that
// climb, stay, loop or dangle.
inline void build_path_tree(const std::string& root) {
  namespace fs = std::filesystem;
  fs::create_directories(root + "/bbs/door/sub/deep");
  fs::create_directories(root + "/bbs/door/abcdefghijkl");
  fs::create_directories(root + "/other/deep/er");
  for (const char* file :
       {"/bbs/bull.ans", "/bbs/door/playerin.dat", "/bbs/door/PLAYERIN.DAT",
        "/bbs/door/PlayerIn.Dat", "/bbs/door/felt.cfg", "/bbs/door/ABC.", "/bbs/door/file.text",
        "/bbs/door/.hidden", "/bbs/door/a+b", "/bbs/door/x.y.z", "/bbs/door/with space",
        "/bbs/door/Sub", "/bbs/door/\xC3\xA9t\xC3\xA9", "/bbs/door/abcdefghijkl/x.txt",
        "/bbs/door/sub/deep/END.TXT", "/other/deep/er/x"}) {
    std::ofstream(root + file) << "x\r\n";
  }
  fs::create_directory_symlink("..", root + "/bbs/door/up");
  fs::create_directory_symlink(".", root + "/bbs/door/self");
  fs::create_symlink("loopb", root + "/bbs/door/loopa");
  fs::create_symlink("loopa", root + "/bbs/door/loopb");
  fs::create_symlink("nowhere", root + "/bbs/door/dangling");
}

struct PathTree {
  ThrowawayDir dir;
  SandboxSystem system{dir.path()};
  PathTree() { build_path_tree(dir.path()); }
};

inline std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find(separator, start);
    parts.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

inline std::string_view without_final_dot(std::string_view name) {
  if (!name.empty() && name.back() == '.') name.remove_suffix(1);
  return name;
}

// A normalised component: capitals, at most 8 characters, a dot and at
// most 3 more.
inline bool is_eight_and_three(std::string_view name) {
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  if (base.size() > 8) return false;
  if (dot != std::string_view::npos) {
    std::string_view extension = name.substr(dot + 1);
    if (extension.size() > 3 || extension.find('.') != std::string_view::npos) return false;
  }
  for (char c : name) {
    if (c >= 'a' && c <= 'z') return false;
  }
  return true;
}

inline void check_entry_name(std::string_view input) {
  std::optional<std::string> name = normalise_entry_name(input);
  if (!name) return;
  check(!name->empty() && (*name)[0] != '.', "an entry name is empty or starts with a dot");
  check(is_eight_and_three(*name), "an entry name is not eight-and-three in capitals");
  check(normalise_entry_name(*name) == name, "normalising an entry name twice changes it");
}

inline void check_found(const std::string& root, const NormalisedPath& path, const HostFile& file) {
  namespace fs = std::filesystem;
  std::error_code error;
  switch (file.status) {
    case HostFile::Status::kFound: {
      check(fs::exists(fs::symlink_status(root + file.path, error)), "a found file does not exist");
      check(file.path.rfind(path.host_base, 0) == 0, "a found file lies outside its base");
      std::string below = file.path.substr(path.host_base.size());
      std::vector<std::string> segments;
      for (const std::string& segment : split(below, '/')) {
        if (!segment.empty()) segments.push_back(segment);
      }
      std::size_t named = path.components.size();
      if (named > 0 && path.components.back().empty()) --named;  // the directory itself
      check(segments.size() == named, "a found file has another number of components");
      for (std::size_t i = 0; i < segments.size() && i < named; ++i) {
        std::string_view wanted = without_final_dot(path.components[i]);
        std::optional<std::string> entry = normalise_entry_name(segments[i]);
        check(segments[i] == wanted || (entry && without_final_dot(*entry) == wanted),
              "a found entry's name does not normalise to its component");
      }
      break;
    }
    case HostFile::Status::kMissing: {
      fs::path host = root + file.path;
      check(!fs::exists(fs::symlink_status(host, error)), "a missing file exists");
      check(fs::is_directory(host.parent_path(), error), "a missing file's directory is absent");
      check(!path.components.empty() &&
                host.filename().string() == without_final_dot(path.components.back()),
            "a missing file is not to be created under its normalised name");
      break;
    }
    case HostFile::Status::kMissingDirectory:
      break;
    case HostFile::Status::kError:
      // Only the two links that point at each other can make a lookup fail.
      check(file.error == ELOOP, "a lookup in the tree failed with an unexpected errno");
      break;
  }
}

inline void check_normalised(std::string_view input, const NormalisedPath& path) {
  const std::string& full = path.full;
  check(full.size() <= kMaxFullPathLength, "a full path is longer than 129 characters");
  check(full.rfind("C:\\", 0) == 0, "a full path does not start with C:\\");
  check(full.find('/') == std::string::npos, "a full path holds a slash");
  check(path.host_base.rfind("/", 0) == 0, "the host base is not absolute");
  // C:\ alone is the root, or the root's own (empty) last component.
  std::vector<std::string> parts = split(std::string_view(full).substr(3), '\\');
  // An empty component (a doubled separator) stays: the lookup refuses it.
  for (std::size_t i = 0; i < parts.size(); ++i) {
    check(parts[i] != "." && parts[i] != "..", "a full path keeps . or ..");
    check(is_eight_and_three(parts[i]), "a full path component is not eight-and-three");
  }
  check(parts.size() >= path.components.size(), "more components to look up than in the path");
  for (std::size_t i = 0; i < path.components.size() && i < parts.size(); ++i) {
    check(parts[parts.size() - path.components.size() + i] == path.components[i],
          "the components to look up are not the end of the full path");
  }
  bool wildcard = input.find_first_of("*?") != std::string_view::npos;
  check(path.has_wildcard == wildcard, "a wildcard is marked wrongly");
  // The rules leave their own result as it is.
  try {
    NormalisedPath again = normalise_path(full);
    check(again.full == full, "normalising a full path again changes it");
  } catch (const Failure&) {
    check(false, "a full path fails the path rules");
  }
}

inline int fuzz_path_rules(const std::uint8_t* data, std::size_t size) {
  static PathTree tree;
  if (size == 0 || size > kMaxPathInput) return 0;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  check_entry_name(input);

  os::System* previous = os::use_system(&tree.system);
  reset_channels();
  try {
    NormalisedPath path = normalise_path(input);
    check_normalised(input, path);
    if (!path.has_wildcard) check_found(tree.dir.path(), path, locate_on_host(path));
  } catch (const Failure& failure) {
    check(is_one_of(failure.number, {kBadFileName, kDeviceUnavailable}),
          "the path rules raised an unexpected failure");
  }
  // The whole open, as a program would try it: a device name, a wildcard,
  // a directory, a missing file and a link loop each end in their failure.
  try {
    open_channel(input, 2, kDefaultRecordLength, ChannelMode::kInput);
    close_channels({2});
  } catch (const Failure& failure) {
    check(is_one_of(failure.number, {kBadFileName, kDeviceUnavailable, kFileNotFound, kPathNotFound,
                                     kPathFileAccessError, kBadFileMode}),
          "opening a path raised an unexpected failure");
  }
  reset_channels();
  os::use_system(previous);
  return 0;
}

}  // namespace felt::fuzz
