#include "common/files/drive_map.h"

#include "common/failures/diagnostic.h"
#include "common/failures/failures.h"
#include "common/os/os.h"

namespace felt {
namespace {

constexpr int kDriveC = 'C' - 'A';

// True when the host directory `root` holds `directory` (or is it).
// A root ends in a slash only at the top of a file system: "/", "D:/".
bool holds(std::string_view root, std::string_view directory) {
  if (directory.compare(0, root.size(), root) != 0) return false;
  return root.back() == '/' || directory.size() == root.size() || directory[root.size()] == '/';
}

std::string_view rest_below(std::string_view root, std::string_view directory) {
  directory.remove_prefix(root.size());
  while (!directory.empty() && directory.front() == '/') directory.remove_prefix(1);
  return directory;
}

// The system's drives are the letters' drives to begin with, each with the
// current directory that the system keeps for it.
void add_system_drives(DriveMap& map, const SystemDrives& system_drives) {
  for (int drive = 0; drive < kDriveCount; ++drive) {
    const std::optional<SystemDrive>& system_drive = system_drives[drive];
    if (!system_drive || system_drive->root.empty()) continue;
    map.system_letters = true;
    map.roots[drive] = system_drive->root;
    if (holds(system_drive->root, system_drive->current)) {
      map.rests[drive] = std::string(rest_below(system_drive->root, system_drive->current));
    }
  }
}

}  // namespace

DriveMap make_drive_map(const std::array<std::optional<std::string>, kDriveCount>& variables,
                        std::optional<std::string_view> working_directory) {
  return make_drive_map(variables, working_directory, SystemDrives{});
}

DriveMap make_drive_map(const std::array<std::optional<std::string>, kDriveCount>& variables,
                        std::optional<std::string_view> working_directory,
                        const SystemDrives& system_drives) {
  DriveMap map;
  map.variables = variables;
  add_system_drives(map, system_drives);
  if (!map.system_letters) map.roots[kDriveC] = "/";
  for (int drive = 0; drive < kDriveCount; ++drive) {
    const std::optional<std::string>& value = variables[drive];
    if (!value || value->empty()) continue;
    map.mapped = true;
    map.roots[drive] = os::host_directory(*value);
    map.rests[drive].clear();
  }
  if (!working_directory) {
    if (!map.mapped && !map.system_letters) map.current = 'C';
    return map;
  }
  map.working_directory = std::string(*working_directory);
  std::size_t longest = 0;
  for (int drive = 0; drive < kDriveCount; ++drive) {
    const std::string& root = map.roots[drive];
    // The longest root wins; between equal roots, the first letter.
    if (root.empty() || !holds(root, *working_directory)) continue;
    if (map.current != 0 && root.size() <= longest) continue;
    map.current = static_cast<char>('A' + drive);
    longest = root.size();
    map.current_rest = std::string(rest_below(root, *working_directory));
  }
  if (map.current != 0) map.rests[map.current - 'A'] = map.current_rest;
  return map;
}

namespace {

std::array<std::optional<std::string>, kDriveCount> read_variables() {
  std::array<std::optional<std::string>, kDriveCount> variables;
  for (int drive = 0; drive < kDriveCount; ++drive) {
    std::string value;
    if (os::current_system().environment_variable(drive_variable(static_cast<char>('A' + drive)),
                                                  value)) {
      variables[drive] = std::move(value);
    }
  }
  return variables;
}

}  // namespace

namespace {

// The maps made while a DriveMapCache is alive: from the variables alone,
// and with the working directory once it was read. A working directory
// that could not be read is not kept, so every later need fails alike.
bool g_caching = false;
std::optional<DriveMap> g_variables_map;
SystemDrives g_system_drives;
std::optional<DriveMap> g_full_map;

void forget_drive_maps() {
  g_variables_map.reset();
  g_system_drives = {};
  g_full_map.reset();
}

// The map from the variables and the system's own drives, without the
// working directory.
const DriveMap& variables_map() {
  if (!g_caching || !g_variables_map) {
    g_system_drives = read_system_drives();
    g_variables_map = make_drive_map(read_variables(), std::nullopt, g_system_drives);
  }
  return *g_variables_map;
}

// With drives of the system's own, even a path from the root needs the
// working directory to tell its drive.
bool needs_working_directory(const DriveMap& map) { return map.mapped || map.system_letters; }

// The whole map, once the working directory was read.
const DriveMap& full_map(const DriveMap& map, const std::string& working_directory) {
  g_full_map = make_drive_map(map.variables, working_directory, g_system_drives);
  return *g_full_map;
}

}  // namespace

DriveMapCache::DriveMapCache() {
  forget_drive_maps();
  g_caching = true;
}

DriveMapCache::~DriveMapCache() {
  g_caching = false;
  forget_drive_maps();
}

DriveMap read_drive_map(bool need_working_directory) {
  const DriveMap& map = variables_map();
  if (!need_working_directory && !needs_working_directory(map)) return map;
  if (g_caching && g_full_map) return *g_full_map;
  std::string working_directory;
  int error = os::current_system().working_directory(working_directory);
  if (error < 0) {
    // No current directory means no current drive to speak of.
    set_failure_detail("the working directory cannot be read: " + os::error_text(-error));
    raise_failure(kDeviceUnavailable);
  }
  return full_map(map, working_directory);
}

SystemDrives read_system_drives() {
  SystemDrives drives;
  for (int drive = 0; drive < kDriveCount; ++drive) {
    SystemDrive found;
    if (os::current_system().system_drive(static_cast<char>('A' + drive), found.root,
                                          found.current) == 0) {
      drives[drive] = std::move(found);
    }
  }
  return drives;
}

std::string drive_variable(char letter) { return std::string("FELT_DRIVE_") + letter; }

std::string missing_drive_reason(const DriveMap& map, char letter) {
  if (letter < 'A' || letter > 'Z') return std::string("there is no drive ") + letter + ":";
  const std::optional<std::string>& value = map.variables[letter - 'A'];
  std::string name = drive_variable(letter);
  if (value && !value->empty()) return name + " is " + *value + ", not an absolute path";
  if (map.system_letters)
    return std::string("there is no drive ") + letter + ": and " + name + " is not set";
  return name + " is not set";
}

std::string no_current_drive_reason(const DriveMap& map) {
  std::string reason = "the working directory " +
                       os::shown_host_path(map.working_directory.value_or("?")) +
                       " is on no drive (";
  bool first = true;
  for (int drive = 0; drive < kDriveCount; ++drive) {
    if (map.roots[drive].empty()) continue;
    if (!first) reason += ", ";
    first = false;
    reason += static_cast<char>('A' + drive);
    reason += ": is " + os::shown_host_path(map.roots[drive]);
  }
  return reason + ")";
}

std::string lost_character_reason(const DriveMap& map, char letter) {
  std::string directory = map.roots[letter - 'A'];
  const std::string& rest = map.rests[letter - 'A'];
  if (!rest.empty() && directory.back() != '/') directory += '/';
  directory += rest;
  std::string what = letter == map.current
                         ? std::string("the working directory ")
                         : std::string("the current directory of ") + letter + ": ";
  return what + os::shown_host_path(directory) + " holds a character that code page 437 lacks";
}

std::optional<std::string> drive_map_problem() {
  const DriveMap& map = variables_map();
  if (!needs_working_directory(map)) return std::nullopt;
  if (!g_caching || !g_full_map) {
    std::string working_directory;
    // A working directory that cannot be read fails the first relative path.
    if (os::current_system().working_directory(working_directory) < 0) return std::nullopt;
    full_map(map, working_directory);
  }
  if (g_full_map->current != 0) return std::nullopt;
  return no_current_drive_reason(*g_full_map);
}

}  // namespace felt
