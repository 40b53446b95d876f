// The POSIX layer's part in replacing a file whole: the old file's names
// and final path, the new file made beside it with its owner, group,
// permission bits, ACL and extended attributes, flushing, the rename, and
// the removal of new files that a run left behind.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "common/os/os.h"
#include "common/os/os_posix_internal.h"

namespace felt::os {

namespace {

using posix::negated_errno;
using posix::retrying;

// The names of `fd`'s extended attributes, each ended by a NUL; the POSIX
// ACL is one of them (system.posix_acl_access). 0, or the negated errno.
int attribute_names(int fd, std::vector<char>& names) {
  for (;;) {
    ssize_t size = retrying([&] { return ::flistxattr(fd, nullptr, 0); });
    if (size < 0) return static_cast<int>(size);
    names.resize(static_cast<std::size_t>(size));
    if (size == 0) return 0;
    ssize_t got = retrying([&] { return ::flistxattr(fd, names.data(), names.size()); });
    if (got >= 0) {
      names.resize(static_cast<std::size_t>(got));
      return 0;
    }
    if (got != -ERANGE) return static_cast<int>(got);  // ERANGE: one was added meanwhile
  }
}

// Copies the value of the attribute `name` from `from` to `to`.
int copy_attribute(int from, int to, const char* name) {
  std::vector<char> value;
  for (;;) {
    ssize_t size = retrying([&] { return ::fgetxattr(from, name, nullptr, 0); });
    if (size == -ENODATA) return 0;  // removed meanwhile
    if (size < 0) return static_cast<int>(size);
    value.resize(static_cast<std::size_t>(size));
    ssize_t got = retrying([&] { return ::fgetxattr(from, name, value.data(), value.size()); });
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      break;
    }
    if (got != -ERANGE) return static_cast<int>(got);
  }
  return retrying([&] { return ::fsetxattr(to, name, value.data(), value.size(), 0); });
}

// A file system without extended attributes has none to copy.
int copy_extended_attributes(int from, int to) {
  std::vector<char> names;
  int error = attribute_names(from, names);
  if (error == -ENOTSUP) return 0;
  if (error < 0) return error;
  for (std::size_t at = 0; at < names.size();) {
    const char* name = names.data() + at;
    if (int copied = copy_attribute(from, to, name); copied < 0) return copied;
    at += std::char_traits<char>::length(name) + 1;
  }
  return 0;
}

}  // namespace

int System::link_count(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return negated_errno();
  return status.st_nlink > INT_MAX ? INT_MAX : static_cast<int>(status.st_nlink);
}

// The lookup found the entry under its own name, so only a symbolic link
// needs following (a link on the way to it leads to the same directory).
int System::final_path(int, const std::string& path, std::string& final) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return negated_errno();
  if (!S_ISLNK(status.st_mode)) {
    final = path;
    return 0;
  }
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return negated_errno();
  final = resolved;
  std::free(resolved);
  return 0;
}

int System::create_new_file(const std::string& path) {
  if (!posix::g_pending_files.add(path)) return -ENAMETOOLONG;
  int fd =
      retrying([&] { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); });
  if (fd < 0) posix::g_pending_files.take(path);
  return fd;
}

// The owner and group first: a change of owner clears the set-user-ID
// and set-group-ID bits, which the permission bits then give back.
int System::copy_attributes(int from, int to) {
  struct stat status {};
  if (::fstat(from, &status) != 0) return negated_errno();
  if (int error = retrying([&] { return ::fchown(to, status.st_uid, status.st_gid); }); error < 0) {
    return error;
  }
  if (int error = retrying([&] { return ::fchmod(to, status.st_mode & 07777); }); error < 0) {
    return error;
  }
  return copy_extended_attributes(from, to);
}

// The data and what reading it back needs (its length); the times may
// follow later. That is what makes the rename safe against a power cut.
int System::flush(int fd) {
  int result = retrying([&] { return ::fdatasync(fd); });
  return result < 0 ? result : 0;
}

// A directory that this user may search and write but not read (mode
// 0733) cannot be opened to flush it: its entry reaches the disk with the
// file system's next commit, as every entry did before files were replaced.
int System::flush_directory(const std::string& path) {
  int fd = retrying([&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd == -EACCES) return 0;
  if (fd < 0) return fd;
  int result = retrying([&] { return ::fsync(fd); });
  int closed = ::close(fd) == 0 ? 0 : negated_errno();
  return result < 0 ? result : closed;
}

int System::replace_file(const std::string& from, const std::string& to) {
  int result = retrying([&] { return ::rename(from.c_str(), to.c_str()); });
  if (result < 0) return result;
  posix::g_pending_files.take(from);
  return 0;
}

int System::remove_file(const std::string& path) {
  int result = retrying([&] { return ::unlink(path.c_str()); });
  if (result == 0 || result == -ENOENT) posix::g_pending_files.take(path);
  return result < 0 ? result : 0;
}

int System::seconds_since_change(const std::string& path, long long& seconds) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return negated_errno();
  seconds = static_cast<long long>(std::time(nullptr)) - static_cast<long long>(status.st_mtime);
  return 0;
}

}  // namespace felt::os
