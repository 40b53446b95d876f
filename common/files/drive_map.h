// The drives A: to Z: on the host. Each letter can be given a host
// directory with FELT_DRIVE_A to FELT_DRIVE_Z, as a sysop mounts drives in
// the emulator that runs the game; C: is the host's root unless
// FELT_DRIVE_C names another directory, and every other letter exists only
// when its variable is set. The current drive is the one whose root holds
// the working directory (the longest root, when roots nest); the others'
// current directory is their root. With no variable set, C: is the root
// and the only drive.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace felt {

constexpr int kDriveCount = 26;

struct DriveMap {
  // Each letter's host directory (index 0 for A:): absolute, without a
  // trailing slash but "/" for the host's root; empty for no drive.
  std::array<std::string, kDriveCount> roots;
  // The variables as set, for the diagnostics; nullopt when unset.
  std::array<std::optional<std::string>, kDriveCount> variables;
  bool mapped = false;  // some variable is set
  // The working directory, when it was read.
  std::optional<std::string> working_directory;
  // The drive whose root holds the working directory; 0 when none does
  // (or the working directory was not read).
  char current = 0;
  // The working directory below the current drive's root: "bbs/door", or
  // "" at the root.
  std::string current_rest;
  // Each drive's current directory below its root ("bbs/door", "" at the
  // root): the working directory's on the current drive, the one that the
  // system keeps on a drive of its own, the root on any other.
  std::array<std::string, kDriveCount> rests;
  bool system_letters = false;  // the system has drive letters (Windows)
};

// A drive of the system's own (Windows): its root and its current
// directory, as host paths ("D:/", "D:/BBS").
struct SystemDrive {
  std::string root;
  std::string current;
};
using SystemDrives = std::array<std::optional<SystemDrive>, kDriveCount>;

// The map from the variables' values and the working directory (nullopt
// when it was not read, then C: is taken as the current drive when no
// variable is set). A value that is not an absolute path gives no drive.
DriveMap make_drive_map(const std::array<std::optional<std::string>, kDriveCount>& variables,
                        std::optional<std::string_view> working_directory);
// The same on a system with drive letters of its own: each of its drives is
// that letter's drive unless the letter's variable is set, and C: is no
// longer the root by default.
DriveMap make_drive_map(const std::array<std::optional<std::string>, kDriveCount>& variables,
                        std::optional<std::string_view> working_directory,
                        const SystemDrives& system_drives);

// The system's own drives, through the operating-system layer (none on
// POSIX).
SystemDrives read_system_drives();

// Reads the variables and, when `need_working_directory` or some variable
// is set, the working directory, through the operating-system layer.
// Raises "Device unavailable" when the working directory is needed and
// cannot be read.
DriveMap read_drive_map(bool need_working_directory);

// While one is alive, `read_drive_map` and `drive_map_problem` read the
// variables and the working directory once and give the map they made
// then: within a program run neither changes, and every file opened would
// read them again. Outside one (in tests that change directory between
// opens), every call reads them anew. The program frame holds one for the
// run; nested ones do not nest.
class DriveMapCache {
 public:
  DriveMapCache();
  ~DriveMapCache();
  DriveMapCache(const DriveMapCache&) = delete;
  DriveMapCache& operator=(const DriveMapCache&) = delete;
};

// The variable's name for a drive letter: 'D' -> "FELT_DRIVE_D".
std::string drive_variable(char letter);

// Why `letter` has no drive, for a diagnostic: "FELT_DRIVE_D is not set".
std::string missing_drive_reason(const DriveMap& map, char letter);

// Why no drive is current, for a diagnostic: "the working directory
// /home/sam is on no drive (C: is /srv/dos, D: is /srv/d)".
std::string no_current_drive_reason(const DriveMap& map);

// Why the current directory of `letter` has no DOS form, for a diagnostic:
// "the working directory C:\Users\? holds a character that code page 437
// lacks" (Windows, where a name's bytes are code page 437; host paths as
// the system writes them).
std::string lost_character_reason(const DriveMap& map, char letter);

// At start-up: the reason the program cannot run with the drive map, or
// nothing. Only a map whose roots all miss the working directory stops it.
std::optional<std::string> drive_map_problem();

}  // namespace felt
