#include "common/files/dos_path.h"

#include <algorithm>
#include <cerrno>

#include "common/chars/capitals.h"
#include "common/failures/diagnostic.h"
#include "common/failures/failures.h"
#include "common/files/drive_map.h"
#include "common/os/os.h"

namespace felt {
namespace {

constexpr std::size_t kMaxNameLength = 8;
constexpr std::size_t kMaxExtensionLength = 3;

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool is_forbidden(char c) {
  if (static_cast<unsigned char>(c) < 32) return true;
  switch (c) {
    case '"':
    case '+':
    case ',':
    case ':':
    case ';':
    case '<':
    case '=':
    case '>':
    case '[':
    case ']':
    case '|':
      return true;
    default:
      return false;
  }
}

// One component as its characters arrive: capitals, at most eight
// characters before the dot, a dot put in before a ninth one
// (abcdefghij -> ABCDEFGH.IJ), at most three after it (file.text ->
// FILE.TEX). "." and ".." are collected as they are, for the caller to apply.
class ComponentBuilder {
 public:
  // Adds a character of a given path; false when the rules refuse it.
  bool add(char c, bool& wildcard) {
    if (is_forbidden(c)) return false;
    if (c == '*' || c == '?') wildcard = true;
    given_ += c;
    c = to_capital(c);
    if (text_.empty() && c == '.') {
      leading_dot_ = true;
      text_ = ".";
      return true;
    }
    if (leading_dot_) {
      // Only "." and ".." may begin with a dot.
      if (c != '.' || text_ != ".") return false;
      text_ = "..";
      return true;
    }
    if (c == '.') {
      if (has_dot_) return false;
      has_dot_ = true;
      text_ += c;
      return true;
    }
    add_name_character(c);
    return true;
  }

  // Adds a character of a working-directory name: capitals and
  // eight-and-three, but nothing refused; a second dot cuts the rest.
  void add_leniently(char c) {
    if (cut_) return;
    c = to_capital(c);
    if (c == '.') {
      if (has_dot_) {
        cut_ = true;
      } else {
        has_dot_ = true;
        text_ += c;
      }
      return;
    }
    add_name_character(c);
  }

  const std::string& text() const { return text_; }
  const std::string& given() const { return given_; }
  bool is_dot() const { return text_ == "."; }
  bool is_dot_dot() const { return text_ == ".."; }
  void clear() { *this = ComponentBuilder{}; }

 private:
  void add_name_character(char c) {
    if (!has_dot_) {
      if (name_length_ == kMaxNameLength) {
        text_ += '.';
        has_dot_ = true;
      } else {
        text_ += c;
        ++name_length_;
        return;
      }
    }
    if (extension_length_ < kMaxExtensionLength) {
      text_ += c;
      ++extension_length_;
    }
  }

  std::string text_;
  std::string given_;  // the characters as the path gave them
  std::size_t name_length_ = 0;
  std::size_t extension_length_ = 0;
  bool has_dot_ = false;
  bool leading_dot_ = false;
  bool cut_ = false;
};

struct PathEntry {
  std::string dos_name;
  // The host directory's name for the working directory's own components,
  // else the component as the path gave it.
  std::string host_name;
  bool from_working_directory = false;
};

// The entries and the full form's length as the path is worked through. The
// length counts the separator before the component being built, as the
// full form holds it once the separator has been read.
class PathBuilder {
 public:
  void push(PathEntry entry) {
    prefix_length_ += entry.dos_name.size() + 1;
    entries_.push_back(std::move(entry));
  }

  // Applies a finished component: "." is dropped, ".." drops the entry
  // before it.
  void finish(const ComponentBuilder& component) {
    if (component.is_dot()) return;
    if (component.is_dot_dot()) {
      if (entries_.empty()) raise_failure(kBadFileName);
      prefix_length_ -= entries_.back().dos_name.size() + 1;
      entries_.pop_back();
      return;
    }
    push({component.text(), component.given(), false});
  }

  // Notes the full form's length so far: "C:", the entries with their
  // separators, the separator before the component being built, and what
  // it holds. A path that is ever longer than the limit breaks the rule,
  // even if a later ".." shortens it; the caller raises "Bad file name" at
  // the end, once it can say how long the path would be.
  void note_length(const ComponentBuilder& component) {
    longest_ = std::max(longest_, 2 + prefix_length_ + 1 + component.text().size());
  }
  bool too_long() const { return longest_ > kMaxFullPathLength; }
  std::size_t longest() const { return longest_; }
  // The length of "C:" and the entries so far: the working directory's DOS
  // form, before the given path's components are added.
  std::size_t length_so_far() const { return 2 + prefix_length_; }

  NormalisedPath result(char drive, const std::string& root, bool has_wildcard) const {
    NormalisedPath path;
    path.has_wildcard = has_wildcard;
    path.full = std::string(1, drive) + ":";
    for (const PathEntry& entry : entries_) path.full += "\\" + entry.dos_name;
    if (entries_.empty()) path.full += "\\";
    path.host_base = root;
    for (const PathEntry& entry : entries_) {
      if (entry.from_working_directory) {
        if (path.host_base.back() != '/') path.host_base += "/";
        path.host_base += entry.host_name;
      } else {
        path.components.push_back(entry.dos_name);
        path.given_components.push_back(entry.host_name);
      }
    }
    return path;
  }

 private:
  std::vector<PathEntry> entries_;
  std::size_t prefix_length_ = 0;
  std::size_t longest_ = 0;
};

// The current drive's current directory: the working directory below the
// drive's root, its host names entering the DOS form leniently.
void add_working_directory(PathBuilder& builder, const std::string& host) {
  std::size_t start = 0;
  while (start < host.size()) {
    std::size_t end = host.find('/', start);
    if (end == std::string::npos) end = host.size();
    if (end > start) {
      std::string name = host.substr(start, end - start);
      ComponentBuilder component;
      for (char c : name) component.add_leniently(c);
      builder.push({component.text(), name, true});
    }
    start = end + 1;
  }
}

// ABC. and ABC name the same file; the dot-less form is what gets created.
std::string_view without_trailing_dot(std::string_view name) {
  if (!name.empty() && name.back() == '.') name.remove_suffix(1);
  return name;
}

std::string join_host(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

bool is_path_not_found(int error) { return error == ENOENT || error == ENOTDIR; }

HostFile path_not_found(std::string what) {
  return {HostFile::Status::kMissingDirectory, "", 0, std::move(what)};
}

// An entry matches only when its own name is already an eight-and-three
// name, equal to the component apart from letter case. A name that would
// have to be cut or changed to fit (PLAYERIN.DAT~, felt.config) is no file
// the game could have made; a backup beside the live file must never be
// taken for it.
bool entry_matches(const std::string& name, std::string_view key) {
  if (name == key) return true;
  std::optional<std::string> normalised = normalise_entry_name(name);
  return normalised && equal_apart_from_case(*normalised, name) &&
         without_trailing_dot(*normalised) == key;
}

// The directory entry that a normalised component names: the one spelled
// exactly as the program would create it, else the first in byte order.
const std::string* match_entry(const std::vector<std::string>& names, std::string_view key) {
  const std::string* best = nullptr;
  for (const std::string& name : names) {
    if (name == key) return &name;
    if (!entry_matches(name, key)) continue;
    if (best == nullptr || name < *best) best = &name;
  }
  return best;
}

// In a directory that can be searched but not listed, the names the
// component can be looked for under: in capitals, then as the path gave it
// when that is the same name in other letter case.
std::vector<std::string> names_to_probe(std::string_view key, std::string_view given) {
  std::vector<std::string> names{std::string(key)};
  given = without_trailing_dot(given);
  if (given != key && entry_matches(std::string(given), key)) names.emplace_back(given);
  return names;
}

}  // namespace

NormalisedPath normalise_path(std::string_view path) {
  std::size_t i = 0;
  bool has_drive = path.size() >= 2 && path[1] == ':';
  if (has_drive) i = 2;
  bool absolute = i < path.size() && is_separator(path[i]);
  DriveMap map = read_drive_map(!absolute);
  char drive = has_drive ? to_capital(path[0]) : map.current;
  if (!has_drive && drive == 0) {
    set_failure_detail(shown_path(path) + " (" + no_current_drive_reason(map) + ")");
    raise_failure(kPathNotFound);
  }
  bool lettered = drive >= 'A' && drive <= 'Z';
  if (!lettered || map.roots[drive - 'A'].empty()) {
    set_failure_detail(shown_path(path) + " (" + missing_drive_reason(map, drive) + ")");
    raise_failure(kDeviceUnavailable);
  }
  PathBuilder builder;
  if (absolute) {
    ++i;  // the root; the full form's first backslash
  } else {
    // The drive's current directory: the working directory's part on the
    // current drive, else the one the system keeps for the drive, else none.
    add_working_directory(builder, map.rests[drive - 'A']);
  }
  const std::size_t current_directory_length = builder.length_so_far();
  ComponentBuilder component;
  bool has_wildcard = false;
  builder.note_length(component);
  for (; i < path.size(); ++i) {
    char c = path[i];
    if (is_separator(c)) {
      // A component only grows as its characters arrive: the full form is
      // at its longest just before the component is applied (a ".." then
      // shortens it) and just after, with the separator behind it.
      builder.note_length(component);
      builder.finish(component);
      component.clear();
      builder.note_length(component);
    } else if (!component.add(c, has_wildcard)) {
      raise_failure(kBadFileName);
    }
  }
  builder.note_length(component);
  builder.finish(component);
  if (builder.too_long()) {
    // "C:" and the given path alone would fit: the current directory is to
    // blame, and a drive mapped nearer to it is the remedy.
    const std::size_t given_length = builder.longest() - current_directory_length;
    if (current_directory_length > 2 && 2 + given_length <= kMaxFullPathLength) {
      set_failure_detail(
          shown_path(path) + " (" +
          current_directory_too_long(drive, current_directory_length, builder.longest()) + ")");
    }
    raise_failure(kBadFileName);
  }
  return builder.result(drive, map.roots[drive - 'A'], has_wildcard);
}

std::string current_directory_too_long(char drive, std::size_t directory_length,
                                       std::size_t full_length) {
  return "the full path would be " + std::to_string(full_length) +
         " characters, over the limit of " + std::to_string(kMaxFullPathLength) +
         ", as the working directory's DOS form takes " + std::to_string(directory_length) +
         "; set " + drive_variable(drive) +
         " to the working directory or a directory above it to shorten that";
}

std::string shown_path(std::string_view path) {
  std::string capitals(path);
  for (char& c : capitals) c = to_capital(c);
  return shown_text(capitals);
}

std::optional<std::string> normalise_entry_name(std::string_view name) {
  ComponentBuilder component;
  bool wildcard = false;
  for (char c : name) {
    if (is_separator(c) || !component.add(c, wildcard)) return std::nullopt;
  }
  if (wildcard || component.text().empty() || component.text()[0] == '.') return std::nullopt;
  return component.text();
}

HostFile locate_on_host(const NormalisedPath& path) {
  os::System& system = os::current_system();
  std::string directory = path.host_base;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < path.components.size(); ++i) {
    bool last = i + 1 == path.components.size();
    std::string_view key = without_trailing_dot(path.components[i]);
    if (key.empty()) {
      // A path ending in a separator names the directory itself.
      if (last) return {HostFile::Status::kFound, directory, 0, {}};
      return path_not_found("an empty directory name in " + directory);
    }
    int error = system.list_directory(directory, names);
    if (error == -EACCES) {
      // Not listable; the operating system may still let us reach a name.
      names.clear();
      for (std::string& name : names_to_probe(key, path.given_components[i])) {
        os::FileKind kind;
        int probe = system.kind_of_path(join_host(directory, name), kind);
        if (probe == 0) {
          names.push_back(std::move(name));
          break;
        }
        if (!is_path_not_found(-probe)) return {HostFile::Status::kError, directory, -probe, {}};
      }
    } else if (error < 0) {
      if (is_path_not_found(-error)) return path_not_found("no directory " + directory);
      return {HostFile::Status::kError, directory, -error, {}};
    }
    const std::string* entry = match_entry(names, key);
    if (entry == nullptr) {
      if (last) return {HostFile::Status::kMissing, join_host(directory, key), 0, {}};
      return path_not_found("no directory " + std::string(key) + " in " + directory);
    }
    std::string next = join_host(directory, *entry);
    if (!last) {
      os::FileKind kind;
      error = system.kind_of_path(next, kind);
      if (error < 0 && !is_path_not_found(-error)) {
        return {HostFile::Status::kError, next, -error, {}};
      }
      if (error < 0) return path_not_found("no directory " + next);
      if (kind != os::FileKind::kDirectory) return path_not_found(next + " is not a directory");
    }
    directory = std::move(next);
  }
  return {HostFile::Status::kFound, directory, 0, {}};
}

}  // namespace felt
