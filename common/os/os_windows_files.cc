// The Windows layer's files: Win32 calls behind the interface of os.h.
// Files are opened with CreateFileW and handed to the C run-time as
// descriptors, so that the layer keeps its `int fd`; every transfer goes to
// the handle itself. Windows error codes become the errno values that the
// channel code maps, so no module above this one names the platform. Also
// the working directory, drives, the environment, the date, the standard
// descriptors and diagnostics on standard error.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "common/chars/capitals.h"
#include "common/chars/cp437.h"
#include "common/os/os.h"
#include "common/os/os_windows_internal.h"
#include "common/os/windows_errors.h"

namespace felt::os {

const char* const kNullDevicePath = "NUL";
// Beyond kErrorNotReady, and no errno of the C run-time.
const int kErrorQuotaExceeded = 0x10001;

// Windows error codes become the errno values whose failures they stand for.
int windows::errno_of(DWORD code) { return windows_errors::errno_of(code); }

namespace {

using windows::errno_of;
using windows::handle_of;
using windows::negated_last_error;

static_assert(windows_errors::kFileNotFound == ERROR_FILE_NOT_FOUND &&
              windows_errors::kPathNotFound == ERROR_PATH_NOT_FOUND &&
              windows_errors::kTooManyOpenFiles == ERROR_TOO_MANY_OPEN_FILES &&
              windows_errors::kAccessDenied == ERROR_ACCESS_DENIED &&
              windows_errors::kWriteProtect == ERROR_WRITE_PROTECT &&
              windows_errors::kNotReady == ERROR_NOT_READY &&
              windows_errors::kSharingViolation == ERROR_SHARING_VIOLATION &&
              windows_errors::kLockViolation == ERROR_LOCK_VIOLATION &&
              windows_errors::kHandleEndOfFile == ERROR_HANDLE_EOF &&
              windows_errors::kHandleDiskFull == ERROR_HANDLE_DISK_FULL &&
              windows_errors::kBrokenPipe == ERROR_BROKEN_PIPE &&
              windows_errors::kDiskFull == ERROR_DISK_FULL &&
              windows_errors::kDirectoryName == ERROR_DIRECTORY);

}  // namespace

namespace windows {

// A name's bytes are code page 437, as the old platform showed them: each
// byte is its code page 437 character for the system, whatever code pages
// the system is set to. "B\x82.ANS" -> L"B\u00e9.ANS" (Bé.ANS).
std::wstring wide(const std::string& text) {
  std::wstring result;
  result.reserve(text.size());
  for (char c : text) {
    result += static_cast<wchar_t>(cp437_character(static_cast<std::uint8_t>(c)));
  }
  return result;
}

// Stands for a character that code page 437 lacks: no Windows name holds a
// question mark, so it never stands for itself in a name the system gives.
constexpr char kLostCharacter = '?';

bool lost_a_character(const std::string& name) {
  return name.find(kLostCharacter) != std::string::npos;
}

// The other way: L"CAF\u00e9.CFG" -> "CAF\x82.CFG"; L"\u4e2d" -> "?".
std::string narrow(const wchar_t* text) {
  std::string result;
  for (; *text != L'\0'; ++text) {
    std::optional<std::uint8_t> byte = cp437_byte_for(static_cast<char32_t>(*text));
    result += byte ? static_cast<char>(*byte) : kLostCharacter;
  }
  return result;
}

// "Z:/BBS/FELT/BULL.ANS" -> "Z:\BBS\FELT\BULL.ANS"; the null device's name
// stays as it is.
std::wstring windows_path(const std::string& host) {
  std::wstring path = wide(host);
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

// "z:\BBS\FELT\" -> "Z:/BBS/FELT"; a drive's root keeps its slash: "Z:/".
// The letter in capitals, as the drive map spells every root.
std::string host_path_of(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  bool lettered = path.size() >= 3 && path[1] == ':';
  if (lettered) path[0] = to_capital(path[0]);
  std::size_t keep = lettered ? 3 : 1;
  while (path.size() > keep && path.back() == '/') path.pop_back();
  return path;
}

int open_file(const std::string& path, DWORD access, DWORD disposition, DWORD sharing) {
  HANDLE handle = ::CreateFileW(windows_path(path).c_str(), access, sharing, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return negated_last_error();
  int flags = (access == GENERIC_READ ? _O_RDONLY : _O_WRONLY) | _O_BINARY;
  int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
  if (fd < 0) {
    ::CloseHandle(handle);
    return -EMFILE;
  }
  return fd;
}

}  // namespace windows

using windows::host_path_of;
using windows::lost_a_character;
using windows::narrow;
using windows::open_file;
using windows::wide;
using windows::windows_path;

int System::open_for_reading(const std::string& path) {
  return open_file(path, GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ);
}

int System::open_for_writing(const std::string& path) {
  return open_file(path, GENERIC_WRITE, OPEN_EXISTING, FILE_SHARE_READ);
}

int System::create_file(const std::string& path) {
  return open_file(path, GENERIC_WRITE, CREATE_NEW, FILE_SHARE_READ);
}

int System::open_or_create(const std::string& path) {
  return open_file(path, GENERIC_WRITE, OPEN_ALWAYS, FILE_SHARE_READ);
}

long System::read(int fd, void* buffer, std::size_t count) {
  DWORD wanted = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
  DWORD got = 0;
  if (::ReadFile(handle_of(fd), buffer, wanted, &got, nullptr)) return static_cast<long>(got);
  DWORD code = ::GetLastError();
  // A pipe whose writer is gone has simply ended.
  if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return 0;
  return -errno_of(code);
}

long System::write(int fd, const void* buffer, std::size_t count) {
  if (windows::is_console_output(handle_of(fd)))
    return windows::write_console(handle_of(fd), buffer, count);
  DWORD offered = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
  DWORD written = 0;
  if (!::WriteFile(handle_of(fd), buffer, offered, &written, nullptr)) return negated_last_error();
  return static_cast<long>(written);
}

int System::truncate(int fd) {
  HANDLE handle = handle_of(fd);
  LARGE_INTEGER start{};
  if (!::SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle)) {
    return negated_last_error();
  }
  return 0;
}

int System::close(int fd) {
  HANDLE handle = handle_of(fd);
  if (handle == INVALID_HANDLE_VALUE) return -EBADF;
  // The run-time's descriptor goes first; closing it closes the handle, whose
  // refusal the run-time keeps in _doserrno.
  _doserrno = 0;
  if (::_close(fd) == 0) return 0;
  return _doserrno != 0 ? -errno_of(_doserrno) : -EBADF;
}

int System::kind_of(int fd, FileKind& kind) {
  HANDLE handle = handle_of(fd);
  if (handle == INVALID_HANDLE_VALUE) return -EBADF;
  switch (::GetFileType(handle)) {
    case FILE_TYPE_DISK: {
      BY_HANDLE_FILE_INFORMATION info{};
      if (!::GetFileInformationByHandle(handle, &info)) return negated_last_error();
      kind = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? FileKind::kDirectory
                                                              : FileKind::kRegular;
      return 0;
    }
    case FILE_TYPE_CHAR:
      kind = FileKind::kCharDevice;
      return 0;
    default:
      kind = FileKind::kOther;
      return 0;
  }
}

int System::kind_of_path(const std::string& path, FileKind& kind) {
  DWORD attributes = ::GetFileAttributesW(windows_path(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return negated_last_error();
  kind = attributes & FILE_ATTRIBUTE_DIRECTORY ? FileKind::kDirectory : FileKind::kRegular;
  return 0;
}

int System::list_directory(const std::string& path, std::vector<std::string>& names) {
  std::wstring pattern = windows_path(path);
  if (!pattern.empty() && pattern.back() != L'\\') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
  names.clear();
  if (search == INVALID_HANDLE_VALUE) {
    // An empty directory (a drive's root has no "." entry) lists nothing.
    return ::GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : negated_last_error();
  }
  do {
    // A name with a character that code page 437 lacks cannot match a path,
    // whose bytes all have one.
    std::string name = narrow(found.cFileName);
    if (name != "." && name != ".." && !lost_a_character(name)) {
      names.push_back(std::move(name));
    }
  } while (::FindNextFileW(search, &found));
  DWORD code = ::GetLastError();
  ::FindClose(search);
  return code == ERROR_NO_MORE_FILES ? 0 : -errno_of(code);
}

bool System::name_lost_a_character(const std::string& name) { return lost_a_character(name); }

// "Z:\BBS\FELT" -> "Z:/BBS/FELT".
int System::working_directory(std::string& path) {
  wchar_t buffer[MAX_PATH];
  DWORD length = ::GetCurrentDirectoryW(MAX_PATH, buffer);
  if (length == 0) return negated_last_error();
  if (length >= MAX_PATH) return -ENAMETOOLONG;
  path = host_path_of(narrow(buffer));
  return 0;
}

bool System::environment_variable(const std::string& name, std::string& value) {
  std::wstring wide_name = wide(name);
  DWORD length = ::GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (length == 0) return false;
  std::wstring buffer(length, L'\0');
  length = ::GetEnvironmentVariableW(wide_name.c_str(), buffer.data(), length);
  buffer.resize(length);
  value = narrow(buffer.c_str());
  return true;
}

// "D:" alone names the current directory that Windows keeps for drive D:.
int System::system_drive(char letter, std::string& root, std::string& current) {
  const wchar_t root_name[] = {static_cast<wchar_t>(letter), L':', L'\\', L'\0'};
  UINT type = ::GetDriveTypeW(root_name);
  if (type == DRIVE_NO_ROOT_DIR || type == DRIVE_UNKNOWN) return -ENODEV;
  const wchar_t drive[] = {static_cast<wchar_t>(letter), L':', L'\0'};
  wchar_t buffer[MAX_PATH];
  DWORD length = ::GetFullPathNameW(drive, MAX_PATH, buffer, nullptr);
  if (length == 0) return negated_last_error();
  if (length >= MAX_PATH) return -ENAMETOOLONG;
  root = std::string(1, letter) + ":/";
  current = host_path_of(narrow(buffer));
  return 0;
}

// "D:\GAMES\" and "d:/games" name directories; "D:", "GAMES" and "\GAMES"
// lean on a current directory and name none.
std::string host_directory(std::string_view value) {
  if (value.size() < 3 || value[1] != ':' || (value[2] != '\\' && value[2] != '/')) return "";
  if (to_capital(value[0]) < 'A' || to_capital(value[0]) > 'Z') return "";
  return host_path_of(std::string(value));
}

LocalDate System::local_date() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay};
}

namespace {

// "D:/BBS/BULL.ANS" -> "D:/BBS"; "D:/BULL.ANS" -> "D:/".
std::string directory_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return path;
  return path.substr(0, slash == 2 && path[1] == ':' ? 3 : slash);
}

}  // namespace

long System::read_at(int fd, void* buffer, std::size_t count, std::uint64_t offset) {
  HANDLE handle = handle_of(fd);
  if (handle == INVALID_HANDLE_VALUE) return -EBADF;
  if (::GetFileType(handle) != FILE_TYPE_DISK) return -ESPIPE;
  // A read at an offset moves the handle's position: it is put back.
  LARGE_INTEGER none{};
  LARGE_INTEGER position{};
  if (!::SetFilePointerEx(handle, none, &position, FILE_CURRENT)) return negated_last_error();
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD wanted = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
  DWORD got = 0;
  long result = 0;
  if (::ReadFile(handle, buffer, wanted, &got, &at)) {
    result = static_cast<long>(got);
  } else {
    DWORD code = ::GetLastError();
    result = code == ERROR_HANDLE_EOF ? 0 : -errno_of(code);
  }
  ::SetFilePointerEx(handle, position, nullptr, FILE_BEGIN);
  return result;
}

int System::probe_for_writing(const std::string& path, FileKind& kind, bool& fifo) {
  fifo = false;
  // Shared as the channel's own open shares it, so that a file another
  // program holds is refused alike.
  HANDLE handle = ::CreateFileW(windows_path(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return negated_last_error();
  switch (::GetFileType(handle)) {
    case FILE_TYPE_DISK:
      kind = FileKind::kRegular;
      break;
    case FILE_TYPE_CHAR:
      kind = FileKind::kCharDevice;
      break;
    default:
      kind = FileKind::kOther;
      break;
  }
  ::CloseHandle(handle);
  return 0;
}

// Windows gives no cheap answer to whether a new entry would be allowed
// short of making one; the directory must at least be there.
int System::may_create(const std::string& path) {
  DWORD attributes = ::GetFileAttributesW(windows_path(directory_of(path)).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return negated_last_error();
  return attributes & FILE_ATTRIBUTE_DIRECTORY ? 0 : -ENOTDIR;
}

void refuse_error_dialogs() { ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX); }

void fill_closed_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::_get_osfhandle(fd) >= 0) continue;
    int opened = ::_open(kNullDevicePath, _O_RDWR | _O_BINARY);
    if (opened >= 0 && opened != fd) {
      ::_dup2(opened, fd);
      ::_close(opened);
    }
  }
}

std::string error_text(int error) {
  if (error == kErrorNotReady) return "the drive is not ready";
  if (error == kErrorQuotaExceeded) return "disk quota exceeded";
  std::string text = std::strerror(error);
  // "Permission denied" -> "permission denied"; an acronym keeps its capitals.
  if (text.size() >= 2 && to_small(text[1]) == text[1]) text[0] = to_small(text[0]);
  return text;
}

std::string shown_host_path(std::string_view host) {
  std::string shown(host);
  for (char& c : shown) {
    if (c == '/') c = '\\';
  }
  return shown;
}

// Lines end in CR LF, as every Windows program's do: "x\n" -> "x\r\n".
void write_standard_error(std::string_view bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) text += '\r';
    text += bytes[i];
  }
  HANDLE handle = ::GetStdHandle(STD_ERROR_HANDLE);
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD written = 0;
    DWORD offered = static_cast<DWORD>(text.size() - done);
    if (!::WriteFile(handle, text.data() + done, offered, &written, nullptr) || written == 0) {
      return;
    }
    done += written;
  }
}

}  // namespace felt::os
