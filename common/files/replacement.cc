#include "common/files/replacement.h"

#include <cerrno>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/failures/diagnostic.h"
#include "common/failures/failures.h"
#include "common/files/channel_failures.h"
#include "common/os/os.h"

namespace felt {
namespace {

// A new file left by a killed run is removed by a later one once it is this
// old: a run never takes so long, so no running program still writes it.
constexpr long long kLeftoverSeconds = 60LL * 60;

// The bytes copied at a time when the new file goes into the old one.
constexpr std::size_t kCopyBytes = std::size_t{64} * 1024;

// A directory entry's host path in two: "/srv/bbs/bull.asc" -> "/srv/bbs"
// and "bull.asc"; "/x" -> "/" and "x"; "C:/x" -> "C:/" and "x".
struct Entry {
  std::string directory;
  std::string name;
};

Entry entry_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  Entry entry{path.substr(0, slash), path.substr(slash + 1)};
  if (entry.directory.empty() || entry.directory.back() == ':') entry.directory += '/';
  return entry;
}

std::string beside(const Entry& entry, std::string_view name) {
  std::string path = entry.directory;
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

// ".BULL.ANS.4711.new" -> "BULL.ANS" 4711: the process id in the name of a
// new file made beside `name`, or -1 for any other name.
long long process_id_in(std::string_view candidate, std::string_view name) {
  constexpr std::string_view kEnd = ".new";
  if (candidate.size() < name.size() + 3 + kEnd.size() || candidate[0] != '.' ||
      candidate.substr(1, name.size()) != name || candidate[1 + name.size()] != '.' ||
      !candidate.ends_with(kEnd)) {
    return -1;
  }
  std::string_view digits =
      candidate.substr(name.size() + 2, candidate.size() - name.size() - 2 - kEnd.size());
  if (digits.empty() || digits.size() > 10) return -1;
  long long id = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    id = id * 10 + (c - '0');
  }
  return id;
}

// What killed runs left beside `entry`: those of this process id (a run
// before, whose id the system gave again) and those older than an hour.
// Best effort: a directory that cannot be listed or a leftover that cannot
// be removed stops nothing, and a later run tries again.
void remove_leftovers(os::System& system, const Entry& entry) {
  std::vector<std::string> names;
  if (system.list_directory(entry.directory, names) < 0) return;
  for (const std::string& name : names) {
    long long id = process_id_in(name, entry.name);
    if (id < 0) continue;
    std::string path = beside(entry, name);
    long long seconds = 0;
    if (id != os::process_id() &&
        (system.seconds_since_change(path, seconds) < 0 || seconds < kLeftoverSeconds)) {
      continue;
    }
    system.remove_file(path);
  }
}

// The directory's "no" to a new file: the old file is then written in
// place, and the in-place open decides as it always did.
bool creation_refused(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// An owner, group, ACL or attribute that the new file cannot be given.
bool attribute_refused(int error) {
  return error == EPERM || error == EACCES || error == ENOTSUP || error == EOPNOTSUPP;
}

// A file mounted on its own, a sticky directory, another file system, a
// file that another program holds without sharing its deletion (Windows).
bool placing_refused(int error) {
  return error == EACCES || error == EPERM || error == EBUSY || error == EXDEV;
}

void write_in_place(Channel& channel) {
  channel.truncate_pending = true;
  channel.held = true;
  os::hold_termination_signals();
}

// Copies the new file's bytes into the old file, which is emptied first;
// the failure, or 0.
int copy_back(Channel& channel) {
  os::System& system = os::current_system();
  int from = system.open_for_reading(channel.new_path);
  if (from < 0) return transfer_failure(channel, -from, "cannot read the new file back");
  int to = system.open_for_writing(channel.final_path);
  if (to < 0) {
    system.close(from);
    return transfer_failure(channel, -to, "cannot open it again to copy the new bytes in");
  }
  int failure = 0;
  if (int error = system.truncate(to); error < 0) {
    failure = transfer_failure(channel, -error, "cannot empty it to copy the new bytes in");
  }
  auto buffer = std::make_unique_for_overwrite<char[]>(kCopyBytes);
  while (failure == 0) {
    long got = system.read(from, buffer.get(), kCopyBytes);
    if (got <= 0) {
      if (got < 0)
        failure =
            transfer_failure(channel, static_cast<int>(-got), "cannot read the new file back");
      break;
    }
    long written = system.write(to, buffer.get(), static_cast<std::size_t>(got));
    if (written < 0) {
      failure =
          transfer_failure(channel, static_cast<int>(-written), "cannot copy the new bytes in");
    } else if (written < got) {
      set_failure_detail(about(
          channel, "took " + std::to_string(written) + " of " + std::to_string(got) + " bytes"));
      failure = kDiskFull;
    }
  }
  if (int error = system.close(to); error < 0 && failure == 0) {
    failure = transfer_failure(channel, -error);
  }
  if (int error = system.close(from); error < 0 && failure == 0) {
    failure = transfer_failure(channel, -error, "cannot close the new file");
  }
  return failure;
}

}  // namespace

void begin_replacement(Channel& channel) {
  os::System& system = os::current_system();
  int old_fd = channel.fd;
  std::string new_path;
  // A failure here leaves no new file and no descriptor open.
  auto fail = [&](int error, std::string_view doing, int new_fd = -1) {
    int failure = transfer_failure(channel, error, doing);
    if (new_fd >= 0) system.close(new_fd);
    if (!new_path.empty()) system.remove_file(new_path);
    system.close(old_fd);
    raise_failure(failure);
  };
  int links = system.link_count(old_fd);
  if (links < 0) fail(-links, "cannot count its names");
  // Every name of the file must see the new bytes.
  if (links > 1) return write_in_place(channel);
  std::string final_path;
  if (int error = system.final_path(old_fd, channel.host_path, final_path); error < 0) {
    fail(-error, "cannot follow it to its file");
  }
  Entry entry = entry_of(final_path);
  remove_leftovers(system, entry);
  new_path = beside(entry, "." + entry.name + "." + std::to_string(os::process_id()) + ".new");
  int new_fd = system.create_new_file(new_path);
  if (new_fd < 0) {
    if (creation_refused(-new_fd)) return write_in_place(channel);
    int error = -new_fd;
    new_path.clear();  // not made: nothing to remove
    fail(error, "cannot make a new file beside it");
  }
  if (int error = system.copy_attributes(old_fd, new_fd); error < 0) {
    if (!attribute_refused(-error)) fail(-error, "cannot give the new file its attributes", new_fd);
    system.close(new_fd);
    system.remove_file(new_path);
    return write_in_place(channel);
  }
  channel.old_fd = old_fd;
  channel.fd = new_fd;
  channel.new_path = new_path;
  channel.final_path = final_path;
}

int end_replacement(Channel& channel, int failure) {
  os::System& system = os::current_system();
  if (failure == 0) {
    if (int error = system.flush(channel.fd); error < 0) {
      failure = transfer_failure(channel, -error, "cannot flush the new file");
    }
  }
  if (int error = system.close(channel.fd); error < 0 && failure == 0) {
    failure = transfer_failure(channel, -error, "cannot close the new file");
  }
  if (int error = system.close(channel.old_fd); error < 0 && failure == 0) {
    failure = transfer_failure(channel, -error);
  }
  channel.fd = channel.old_fd = -1;
  if (failure == 0) {
    int error = system.replace_file(channel.new_path, channel.final_path);
    if (error == 0) {
      error = system.flush_directory(entry_of(channel.final_path).directory);
      return error < 0 ? transfer_failure(channel, -error, "cannot flush its directory") : 0;
    }
    if (!placing_refused(-error)) {
      failure = transfer_failure(channel, -error, "cannot put the new file in its place");
    } else {
      // An in-place write now: terminations wait until the channel is closed.
      channel.held = true;
      os::hold_termination_signals();
      failure = copy_back(channel);
      if (failure == 0) {
        error = system.remove_file(channel.new_path);
        return error < 0 ? transfer_failure(channel, -error, "cannot remove the new file") : 0;
      }
    }
  }
  system.remove_file(channel.new_path);
  return failure;
}

int drop_replacement(Channel& channel) {
  os::System& system = os::current_system();
  int failure = 0;
  if (int error = system.close(channel.fd); error < 0) {
    failure = transfer_failure(channel, -error, "cannot close the new file");
  }
  if (int error = system.close(channel.old_fd); error < 0 && failure == 0) {
    failure = transfer_failure(channel, -error);
  }
  system.remove_file(channel.new_path);
  channel.fd = channel.old_fd = -1;
  return failure;
}

}  // namespace felt
