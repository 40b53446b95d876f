// Paths as the programs see them (drive letters, capitals, eight-and-three
// names, backslashes) and how such a path finds its file on the host.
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
  // directories that a `..` climbed out of), or the drive's root for an
  // absolute path or another drive.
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

// Normalises `path` by the path rules, on the drives of the drive map (C:
// alone, the host's root, when no drive is mapped): the current drive's
// current directory is the working directory below its root, every other
// drive's is its root. `path` is not empty. Raises "Bad file name" for a
// path that breaks the rules (a forbidden character, a second dot in a
// name, a name starting with a dot, a `..` above the root, a full form over
// 129 characters), "Device unavailable" for a drive letter without a
// directory or when the working directory cannot be read, and "Path not
// found" for a path on the current drive when no drive holds the working
// directory. Wildcards are not refused here, only marked.
//
// When a relative path breaks the length limit only because the current
// directory's DOS form leaves it too little room, the diagnostic says so,
// with `current_directory_too_long`'s words.
NormalisedPath normalise_path(std::string_view path);

// Why a path on `drive` that would fit from the root is too long there: the
// full DOS form's length, the limit, the current directory's DOS form's
// length (C:\HOME\SAM: 11), and the drive variable that brings the drive's
// root nearer. "the full path would be 138 characters, over the limit of
// 129, as the working directory's DOS form takes 125; set FELT_DRIVE_C to
// the working directory or a directory above it to shorten that"
std::string current_directory_too_long(char drive, std::size_t directory_length,
                                       std::size_t full_length);

// A path as given, as diagnostics show it: in capitals, as the programs
// see it ("c:\\bbs\\bull.ans" -> "C:\\BBS\\BULL.ANS"), not joined to the
// current directory, and shown as `shown_text` shows text from a file
// (control bytes as ^X, cut after 40 characters).
std::string shown_path(std::string_view path);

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
  // For kMissingDirectory, what is missing, for a diagnostic: "no
  // directory BULLETIN in /srv/dos", "/srv/dos/notes is not a directory".
  std::string missing;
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
