// Paths as the programs see them (drive C:, capitals, eight-and-three names,
// backslashes) and how such a path finds its file on the host.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace felt {

// Characters, drive letter and colon included.
constexpr std::size_t kMaxFullPathLength = 129;

struct NormalisedPath {
  // The full DOS form, e.g. C:\BBS\DOOR\BULL.ANS: what the length limit and
  // the "File already open" comparison use, and the channel's full path.
  // Components are joined by backslashes, however the path separated them.
  std::string full;
  bool has_wildcard = false;  // a * or ? somewhere in it
  // Where the host lookup starts: the working directory (less any host
  // directories that a `..` climbed out of) or "/" for an absolute path.
  std::string host_base;
  // The components of the given path below `host_base`, normalised
  // (capitals, eight-and-three), to be matched against directory entries.
  // An empty component never matches, except as the last one, where it
  // stands for the directory named before it (a path ending in a backslash,
  // or "C:" alone).
  std::vector<std::string> components;
  // The same components as the path gave them (playerin.dat for
  // PLAYERIN.DAT), for a directory that can be searched but not listed.
  std::vector<std::string> given_components;
};

// Normalises `path` by the path rules, with C: the only drive and its
// current directory the process's working directory. `path` is not empty.
// Raises "Bad file name" for a path that breaks the rules (a forbidden
// character, a second dot in a name, a name starting with a dot, a `..`
// above the root, a full form over 129 characters) and "Device unavailable"
// for another drive letter or when the working directory cannot be read.
// Wildcards are not refused here, only marked.
NormalisedPath normalise_path(std::string_view path);

// The normalised form of one directory entry's name by the same component
// rules (abcdefghij -> ABCDEFGH.IJ, file.text -> FILE.TEX), or nothing when
// the rules refuse it (a leading dot, a forbidden character, a second dot,
// a wildcard, a slash or backslash).
std::optional<std::string> normalise_entry_name(std::string_view name);

struct HostFile {
  enum class Status {
    kFound,             // `path` names an existing entry
    kMissing,           // only the last component is missing; `path` is where
                        // to create it, under its normalised name
    kMissingDirectory,  // an intermediate component is missing or no directory
    kError,             // a directory could not be read: `error` is its errno
  };
  Status status;
  std::string path;
  int error = 0;
};

// Finds the host file for a normalised path: each component matches a
// directory entry whose own name is an eight-and-three name equal to it
// apart from letter case (PLAYERIN.DAT~ and felt.config match nothing), an
// entry named exactly so (in capitals) first, otherwise the first match in
// byte order of names. A trailing dot is no part of a name: ABC. and ABC
// are the same file. In a directory that can be searched but not listed,
// the name in capitals is tried, then the name as the path gave it.
HostFile locate_on_host(const NormalisedPath& path);

}  // namespace felt
