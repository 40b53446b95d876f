// The POSIX layer's files: opening, reading, writing and closing them, their
// kinds, directories, the working directory, the environment and the date;
// the standard descriptors and diagnostics on standard error.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <utility>

#include "common/chars/capitals.h"
#include "common/os/os.h"
#include "common/os/os_posix_internal.h"

namespace felt::os {

const char* const kNullDevicePath = "/dev/null";
const int kErrorQuotaExceeded = EDQUOT;

namespace {

using posix::negated_errno;

FileKind kind_from_mode(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kRegular;
  if (S_ISDIR(mode)) return FileKind::kDirectory;
  if (S_ISCHR(mode)) return FileKind::kCharDevice;
  return FileKind::kOther;
}

int open_retrying(const std::string& path, int flags, mode_t mode = 0) {
  for (;;) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
    if (errno != EINTR) return negated_errno();
  }
}

}  // namespace

int System::open_for_reading(const std::string& path) { return open_retrying(path, O_RDONLY); }

int System::open_for_writing(const std::string& path) { return open_retrying(path, O_WRONLY); }

int System::create_file(const std::string& path) {
  return open_retrying(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
}

int System::open_or_create(const std::string& path) {
  return open_retrying(path, O_WRONLY | O_CREAT, 0666);
}

long System::read(int fd, void* buffer, std::size_t count) {
  for (;;) {
    ssize_t n = ::read(fd, buffer, count);
    if (n >= 0) return n;
    if (errno != EINTR || posix::g_break_requested) return negated_errno();
  }
}

long System::write(int fd, const void* buffer, std::size_t count) {
  for (;;) {
    ssize_t n = ::write(fd, buffer, count);
    if (n >= 0) return n;
    if (errno != EINTR) return negated_errno();
  }
}

int System::truncate(int fd) {
  for (;;) {
    if (::ftruncate(fd, 0) == 0) return 0;
    if (errno != EINTR) return negated_errno();
  }
}

int System::close(int fd) { return ::close(fd) == 0 ? 0 : negated_errno(); }

int System::kind_of(int fd, FileKind& kind) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return negated_errno();
  kind = kind_from_mode(status.st_mode);
  return 0;
}

int System::kind_of_path(const std::string& path, FileKind& kind) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return negated_errno();
  kind = kind_from_mode(status.st_mode);
  return 0;
}

int System::list_directory(const std::string& path, std::vector<std::string>& names) {
  DIR* directory = ::opendir(path.c_str());
  if (directory == nullptr) return negated_errno();
  names.clear();
  errno = 0;
  while (struct dirent* entry = ::readdir(directory)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  int error = errno;
  ::closedir(directory);
  return error == 0 ? 0 : -error;
}

int System::working_directory(std::string& path) {
  char buffer[4096];
  if (::getcwd(buffer, sizeof buffer) == nullptr) return negated_errno();
  path = buffer;
  return 0;
}

bool System::environment_variable(const std::string& name, std::string& value) {
  const char* found = std::getenv(name.c_str());
  if (found == nullptr) return false;
  value = found;
  return true;
}

// Drive letters are the drive map's alone here.
int System::system_drive(char, std::string&, std::string&) { return -ENODEV; }

std::string host_directory(std::string_view value) {
  if (value.empty() || value.front() != '/') return "";
  while (value.size() > 1 && value.back() == '/') value.remove_suffix(1);
  return std::string(value);
}

LocalDate System::local_date() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

namespace {

// "/srv/bbs/BULL.ANS" -> "/srv/bbs"; "/BULL.ANS" -> "/".
std::string directory_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// The most symbolic links followed in a row, as the system itself allows.
constexpr int kMostLinks = 40;

}  // namespace

long System::read_at(int fd, void* buffer, std::size_t count, std::uint64_t offset) {
  for (;;) {
    ssize_t n = ::pread(fd, buffer, count, static_cast<off_t>(offset));
    if (n >= 0) return n;
    if (errno != EINTR) return negated_errno();
  }
}

int System::probe_for_writing(const std::string& path, FileKind& kind, bool& fifo) {
  fifo = false;
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return negated_errno();
  if (S_ISFIFO(status.st_mode)) {
    fifo = true;
    kind = FileKind::kOther;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : negated_errno();
  }
  // O_NOCTTY: a terminal opened here must not become the controlling one.
  int fd = open_retrying(path, O_WRONLY | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return fd;
  int error = ::fstat(fd, &status) == 0 ? 0 : negated_errno();
  if (error == 0) kind = kind_from_mode(status.st_mode);
  ::close(fd);
  return error;
}

int System::may_create(const std::string& path) {
  // A symbolic link to a file not made yet: the open creates that file.
  std::string target = path;
  for (int links = 0;; ++links) {
    char link[4096];
    ssize_t n = ::readlink(target.c_str(), link, sizeof link);
    if (n < 0) break;  // no link (EINVAL), or nothing there (ENOENT)
    if (links == kMostLinks || n == static_cast<ssize_t>(sizeof link)) return -ELOOP;
    std::string named(link, static_cast<std::size_t>(n));
    if (named.front() == '/') {
      target = std::move(named);
    } else {
      target = directory_of(target).append("/").append(named);
    }
  }
  std::string directory = directory_of(target);
  struct stat status {};
  if (::stat(directory.c_str(), &status) != 0) return negated_errno();
  if (!S_ISDIR(status.st_mode)) return -ENOTDIR;
  // The effective user's rights, as an open would meet them; W_OK also
  // finds a read-only file system.
  if (::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return negated_errno();
  }
  return 0;
}

void refuse_error_dialogs() {}

void fill_closed_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is this one, as the lower ones are open.
    int opened = ::open(kNullDevicePath, O_RDWR);
    if (opened >= 0 && opened != fd) ::close(opened);
  }
}

std::string error_text(int error) {
  if (error == kErrorNotReady) return "the drive is not ready";
  char buffer[256];
  // The GNU strerror_r gives its text, which may or may not be `buffer`.
  std::string text = ::strerror_r(error, buffer, sizeof buffer);
  // "Permission denied" -> "permission denied"; an acronym keeps its capitals.
  if (text.size() >= 2 && to_small(text[1]) == text[1]) text[0] = to_small(text[0]);
  return text;
}

void write_standard_error(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(STDERR_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace felt::os
