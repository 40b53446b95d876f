// Paths as the programs see them (drive C:, capitals, eight-and-three names,
// backslashes) and how such a path finds its file on the host.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace felt {

constexpr std::size_t kMaxFullPathLength = 129;

struct NormalisedPath {
  // The full DOS form, e.g. C:\BBS\DOOR\BULL.ANS: what the length limit and
  // the "File already open" comparison use, and the channel's full path.
  std::string full;
  bool has_wildcard = false;  // a * or ? somewhere in it
  // Where the host lookup starts: the working directory (less any host
  // directories that a `..` climbed out of) or "/" for an absolute path.
  std::string host_base;
  // The components of the given path below `host_base`, normalised
  // (capitals, eight-and-three), to be matched against directory entries.
  std::vector<std::string> components;
};

// Normalises `path` by the path rules, with C: the only drive and its
// current directory the process's working directory. Raises "Bad file name"
// for a path that breaks the rules and "Device unavailable" for another
// drive letter.
NormalisedPath normalise_path(std::string_view path);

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

// Finds the host file for a normalised path: each component matches the
// directory entry whose normalised name equals it, an entry named exactly
// so (in capitals) first, otherwise the first match in byte order of names.
HostFile locate_on_host(const NormalisedPath& path);

}  // namespace felt
