// An operating-system layer that keeps its files in memory, for tests that
// run on every platform (under Wine too): no host path form, no real
// descriptor and no terminal. The working directory is /BBS on drive C:,
// standard input gives `input`, standard output lands in `output`, and any
// file call (counted from 1; console transfers and questions about the
// environment are not file calls) can be made to fail with a chosen errno.
#pragma once

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/failures/failures.h"
#include "common/os/os.h"

namespace felt::testing {

class MemorySystem : public os::System {
 public:
  // Host path -> bytes; a directory is listed in `directories`.
  std::map<std::string, std::string> files;
  std::set<std::string> directories{"/", "/BBS"};
  std::string working = "/BBS";  // the working directory
  // The system's own drives (none, as on POSIX, unless a test adds them):
  // letter -> its root and its current directory ('D' -> "D:/", "D:/DATA").
  std::map<char, std::pair<std::string, std::string>> drives;
  std::map<std::string, std::string> environment;  // none set unless a test sets some
  // Stands in names for a character that their bytes cannot hold (the
  // Windows layer's '?' for one that code page 437 lacks); 0 for none.
  char lost_character = 0;
  std::string input;   // standard input, byte for byte
  std::string output;  // standard output, byte for byte
  // Files with more than one name (each counts as having two), and the
  // age in seconds of those a test made long ago (others are new).
  std::set<std::string> hard_linked;
  std::map<std::string, long long> ages;

  struct Call {
    std::string kind;  // "open_for_reading", "write", ...
    std::string path;  // the host file or directory concerned
  };
  std::vector<Call> calls;  // every file call, in order

  // Makes file call number `n` (from 1) fail with `error`.
  void fail_call(int n, int error) {
    fail_at_ = n;
    error_ = error;
  }
  // Makes every call of `kind` fail with `error`.
  void fail_every(const std::string& kind, int error) {
    fail_kind_ = kind;
    kind_error_ = error;
  }
  std::size_t files_left_open() const { return open_.size(); }

  int open_for_reading(const std::string& path) override {
    if (int error = count("open_for_reading", path)) return -error;
    if (directories.count(path)) return -EISDIR;
    return files.count(path) ? open_handle(path) : -ENOENT;
  }
  int open_for_writing(const std::string& path) override {
    if (int error = count("open_for_writing", path)) return -error;
    return files.count(path) ? open_handle(path) : -ENOENT;
  }
  int create_file(const std::string& path) override {
    if (int error = count("create_file", path)) return -error;
    if (files.count(path) || directories.count(path)) return -EEXIST;
    if (!directories.count(parent_of(path))) return -ENOENT;
    files[path];
    return open_handle(path);
  }
  int open_or_create(const std::string& path) override {
    if (int error = count("open_or_create", path)) return -error;
    if (!directories.count(parent_of(path))) return -ENOENT;
    files[path];
    return open_handle(path);
  }
  long read(int fd, void* buffer, std::size_t count_wanted) override {
    if (fd == os::kStdin) return take(input, input_at_, buffer, count_wanted);
    auto handle = open_.find(fd);
    if (handle == open_.end()) return -EBADF;
    if (int error = count("read", handle->second.path)) return -error;
    return take(files[handle->second.path], handle->second.at, buffer, count_wanted);
  }
  long write(int fd, const void* buffer, std::size_t count_given) override {
    const char* bytes = static_cast<const char*>(buffer);
    if (fd == os::kStdout) {
      output.append(bytes, count_given);
      return static_cast<long>(count_given);
    }
    auto handle = open_.find(fd);
    if (handle == open_.end()) return -EBADF;
    if (int error = count("write", handle->second.path)) return -error;
    std::string& file = files[handle->second.path];
    file.resize(std::max(file.size(), handle->second.at + count_given));
    file.replace(handle->second.at, count_given, bytes, count_given);
    handle->second.at += count_given;
    return static_cast<long>(count_given);
  }
  int truncate(int fd) override {
    auto handle = open_.find(fd);
    if (handle == open_.end()) return -EBADF;
    if (int error = count("truncate", handle->second.path)) return -error;
    files[handle->second.path].clear();
    handle->second.at = 0;
    return 0;
  }
  int close(int fd) override {
    auto handle = open_.find(fd);
    if (handle == open_.end()) return -EBADF;
    std::string path = handle->second.path;
    open_.erase(handle);  // closed even when the close reports a failure
    if (int error = count("close", path)) return -error;
    return 0;
  }
  int kind_of(int fd, os::FileKind& kind) override {
    auto handle = open_.find(fd);
    if (handle == open_.end()) return -EBADF;
    if (int error = count("kind_of", handle->second.path)) return -error;
    kind = os::FileKind::kRegular;
    return 0;
  }
  int kind_of_path(const std::string& path, os::FileKind& kind) override {
    if (int error = count("kind_of_path", path)) return -error;
    if (directories.count(path)) {
      kind = os::FileKind::kDirectory;
      return 0;
    }
    if (!files.count(path)) return -ENOENT;
    kind = os::FileKind::kRegular;
    return 0;
  }
  int list_directory(const std::string& path, std::vector<std::string>& names) override {
    names.clear();
    if (int error = count("list_directory", path)) return -error;
    if (!directories.count(path)) return files.count(path) ? -ENOTDIR : -ENOENT;
    for (const auto& [file, bytes] : files) add_if_inside(path, file, names);
    for (const std::string& directory : directories) add_if_inside(path, directory, names);
    return 0;
  }
  int link_count(int fd) override {
    auto handle = open_.find(fd);
    if (handle == open_.end()) return -EBADF;
    if (int error = count("link_count", handle->second.path)) return -error;
    return hard_linked.count(handle->second.path) ? 2 : 1;
  }
  int final_path(int fd, const std::string& path, std::string& final) override {
    if (!open_.count(fd)) return -EBADF;
    if (int error = count("final_path", path)) return -error;
    final = path;
    return 0;
  }
  int create_new_file(const std::string& path) override {
    if (int error = count("create_new_file", path)) return -error;
    if (files.count(path) || directories.count(path)) return -EEXIST;
    if (!directories.count(parent_of(path))) return -ENOENT;
    files[path];
    return open_handle(path);
  }
  int copy_attributes(int from, int to) override {
    auto handle = open_.find(to);
    if (!open_.count(from) || handle == open_.end()) return -EBADF;
    if (int error = count("copy_attributes", handle->second.path)) return -error;
    return 0;
  }
  int flush(int fd) override {
    auto handle = open_.find(fd);
    if (handle == open_.end()) return -EBADF;
    if (int error = count("flush", handle->second.path)) return -error;
    return 0;
  }
  int flush_directory(const std::string& path) override {
    if (int error = count("flush_directory", path)) return -error;
    return directories.count(path) ? 0 : -ENOENT;
  }
  // Notes the target (`to`) as the call's path; the new file is `from`.
  int replace_file(const std::string& from, const std::string& to) override {
    if (int error = count("replace_file", to)) return -error;
    auto file = files.find(from);
    if (file == files.end()) return -ENOENT;
    files[to] = file->second;
    files.erase(from);
    return 0;
  }
  int remove_file(const std::string& path) override {
    if (int error = count("remove_file", path)) return -error;
    return files.erase(path) ? 0 : -ENOENT;
  }
  int seconds_since_change(const std::string& path, long long& seconds) override {
    if (int error = count("seconds_since_change", path)) return -error;
    if (!files.count(path)) return -ENOENT;
    auto age = ages.find(path);
    seconds = age == ages.end() ? 0 : age->second;
    return 0;
  }
  int working_directory(std::string& path) override {
    if (int error = count("working_directory", "")) return -error;
    path = working;
    return 0;
  }
  bool name_lost_a_character(const std::string& name) override {
    return lost_character != 0 && name.find(lost_character) != std::string::npos;
  }
  int system_drive(char letter, std::string& root, std::string& current) override {
    auto drive = drives.find(letter);
    if (drive == drives.end()) return -ENODEV;
    root = drive->second.first;
    current = drive->second.second;
    return 0;
  }
  bool environment_variable(const std::string& name, std::string& value) override {
    auto found = environment.find(name);
    if (found == environment.end()) return false;
    value = found->second;
    return true;
  }
  bool is_terminal(int) override { return false; }
  int terminal_columns(int) override { return 0; }
  int terminal_rows(int) override { return 0; }
  int enter_raw_mode(int) override { return -ENOTTY; }
  int enter_raw_output_mode(int) override { return -ENOTTY; }
  void leave_raw_mode(int) override {}
  void restore_terminal() override {}
  void discard_typed_ahead(int) override {}
  bool wait_for_input(int, int) override { return true; }
  os::LocalDate local_date() override { return {2026, 2, 14}; }

 private:
  struct Handle {
    std::string path;
    std::size_t at = 0;
  };

  // Counts a file call; the errno it must fail with, or 0.
  int count(const std::string& kind, const std::string& path) {
    calls.push_back({kind, path});
    if (static_cast<int>(calls.size()) == fail_at_) return error_;
    return kind == fail_kind_ ? kind_error_ : 0;
  }
  int open_handle(const std::string& path) {
    int fd = next_fd_++;
    open_[fd] = {path, 0};
    return fd;
  }
  static long take(const std::string& from, std::size_t& at, void* buffer, std::size_t wanted) {
    std::size_t n = std::min(wanted, from.size() - std::min(at, from.size()));
    from.copy(static_cast<char*>(buffer), n, at);
    at += n;
    return static_cast<long>(n);
  }
  static std::string parent_of(const std::string& path) {
    // "/BBS" -> "/", "D:/DATA" -> "D:/", "D:/DATA/X" -> "D:/DATA"
    std::size_t slash = path.rfind('/');
    bool root = slash == 0 || (slash == 2 && path[1] == ':');
    return path.substr(0, root ? slash + 1 : slash);
  }
  static void add_if_inside(const std::string& directory, const std::string& path,
                            std::vector<std::string>& names) {
    if (path.back() != '/' && parent_of(path) == directory)
      names.push_back(path.substr(path.rfind('/') + 1));
  }

  std::map<int, Handle> open_;
  int next_fd_ = 10;
  std::size_t input_at_ = 0;
  int fail_at_ = 0;
  int error_ = 0;
  std::string fail_kind_;
  int kind_error_ = 0;
};

// Makes `system` current for the scope.
class UseSystem {
 public:
  explicit UseSystem(os::System& system) : previous_(os::use_system(&system)) {}
  ~UseSystem() { os::use_system(previous_); }
  UseSystem(const UseSystem&) = delete;
  UseSystem& operator=(const UseSystem&) = delete;

 private:
  os::System* previous_;
};

// The failure number that `action` raises, or 0 when it raises none.
inline int raised_failure(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.number;
  }
  return 0;
}

}  // namespace felt::testing
