// The Windows layer's part in replacing a file whole: the old file's names
// and its real name, the new file made beside it, flushing, ReplaceFileW
// (which gives the new file the old one's attributes and security, so that
// nothing is copied beforehand), and the removal of new files that a run
// left behind.
#include <windows.h>

#include <cerrno>
#include <string>

#include "common/os/os.h"
#include "common/os/os_windows_internal.h"

namespace felt::os {

namespace {

using windows::handle_of;
using windows::negated_last_error;

// 100-nanosecond steps of a FILETIME.
constexpr long long kStepsPerSecond = 10'000'000;

long long steps_of(const FILETIME& time) {
  return static_cast<long long>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) |
                                time.dwLowDateTime);
}

}  // namespace

constinit PendingFiles windows::g_pending_files;

int System::link_count(int fd) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle_of(fd), &info)) return negated_last_error();
  return info.nNumberOfLinks > 0x7fffffff ? 0x7fffffff : static_cast<int>(info.nNumberOfLinks);
}

// The name as the directory holds it: "C:/BBS/BULL.ASC" opened for a file
// created as "bull.asc" -> "C:/BBS/bull.asc", the name a replace must keep.
// "\\?\C:\BBS\bull.asc" loses its prefix; "\\?\UNC\host\share\x" becomes
// "//host/share/x".
int System::final_path(int fd, const std::string&, std::string& final) {
  wchar_t buffer[MAX_PATH * 4];
  DWORD length = ::GetFinalPathNameByHandleW(handle_of(fd), buffer, MAX_PATH * 4,
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length == 0) return negated_last_error();
  if (length >= MAX_PATH * 4) return -ENAMETOOLONG;
  std::wstring path(buffer, length);
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    path = L"\\\\" + path.substr(8);
  } else if (path.rfind(L"\\\\?\\", 0) == 0) {
    path = path.substr(4);
  }
  final = windows::host_path_of(windows::narrow(path.c_str()));
  return 0;
}

// Shared for deletion, so that the console's control handler can remove it
// while the program still writes it.
int System::create_new_file(const std::string& path) {
  if (!windows::g_pending_files.add(path)) return -ENAMETOOLONG;
  int fd = windows::open_file(path, GENERIC_WRITE, CREATE_NEW, FILE_SHARE_READ | FILE_SHARE_DELETE);
  if (fd < 0) windows::g_pending_files.take(path);
  return fd;
}

int System::copy_attributes(int, int) { return 0; }

int System::flush(int fd) { return ::FlushFileBuffers(handle_of(fd)) ? 0 : negated_last_error(); }

int System::flush_directory(const std::string&) { return 0; }

// Another program holding the old file open without sharing its deletion
// makes the replace fail in one of several ways, each of which leaves both
// files as they were: -EBUSY for all of them, so that the bytes are copied in.
int System::replace_file(const std::string& from, const std::string& to) {
  if (::ReplaceFileW(windows::windows_path(to).c_str(), windows::windows_path(from).c_str(),
                     nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
    windows::g_pending_files.take(from);
    return 0;
  }
  DWORD code = ::GetLastError();
  switch (code) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
      return -EBUSY;
    default:
      return -windows::errno_of(code);
  }
}

int System::remove_file(const std::string& path) {
  if (::DeleteFileW(windows::windows_path(path).c_str())) {
    windows::g_pending_files.take(path);
    return 0;
  }
  int error = negated_last_error();
  if (error == -ENOENT) windows::g_pending_files.take(path);
  return error;
}

int System::seconds_since_change(const std::string& path, long long& seconds) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(windows::windows_path(path).c_str(), GetFileExInfoStandard, &data)) {
    return negated_last_error();
  }
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  seconds = (steps_of(now) - steps_of(data.ftLastWriteTime)) / kStepsPerSecond;
  return 0;
}

}  // namespace felt::os
