/*
 * Checks an output path by the same steps an open for output takes, but never opens or creates
 * anything, and returns what the open would write to. `check_output_path` sorts the path into a
 * named device or a host file. `check_host_file` and `new_file` then ask the system whether the
 * file could be written or created. A refused step records its diagnostic and raises a failure.
 */
#include "common/files/output_check.h"

#include <cerrno>

#include "common/failures/diagnostic.h"
#include "common/failures/failures.h"
#include "common/files/channels.h"
#include "common/files/device_names.h"
#include "common/files/dos_path.h"
#include "common/os/os.h"

namespace felt {
namespace {

// Records the detail before raising, so the failure carries its explanation; being noreturn,
// callers need no code after it.
[[noreturn]] void refuse(int failure, std::string detail) {
  set_failure_detail(std::move(detail));
  raise_failure(failure);
}

[[noreturn]] void refuse_error(int error, std::string_view shown, std::string_view host,
                               std::string_view what) {
  refuse(open_refusal_failure(error, ChannelMode::kOutput), file_failure_detail(shown, host, what));
}

// A missing file, or the missing file that a symbolic link names: the open
// would create it.
OutputTarget new_file(const std::string& host, const std::string& shown, std::string_view what) {
  // The system call gives a negative errno on refusal; the detail joins the `what` prefix with the
  // error's text.
  int error = os::current_system().may_create(host);
  if (error < 0) refuse_error(-error, shown, host, std::string(what) + os::error_text(-error));
  return {OutputTarget::Kind::kNew, host};
}

OutputTarget check_host_file(const HostFile& file, const std::string& shown) {
  // Each refusing case ends in a noreturn call, so no case falls into the next; only kFound
  // reaches the probe.
  switch (file.status) {
    case HostFile::Status::kMissingDirectory:
      refuse(kPathNotFound, shown + " (" + file.missing + ")");
    case HostFile::Status::kError:
      refuse_error(file.error, shown, file.path, os::error_text(file.error));
    case HostFile::Status::kMissing:
      return new_file(file.path, shown, "cannot create: ");
    case HostFile::Status::kFound:
      break;
  }
  os::FileKind kind = os::FileKind::kOther;
  bool fifo = false;
  // `probe_for_writing` fills `kind` and `fifo` and gives a negative errno when writing is
  // refused.
  int error = os::current_system().probe_for_writing(file.path, kind, fifo);
  // The entry is there but its file is not: a symbolic link to a file not
  // made yet, which the open creates.
  if (error == -ENOENT) return new_file(file.path, shown, "cannot create what it names: ");
  if (error < 0) refuse_error(-error, shown, file.path, os::error_text(-error));
  if (kind == os::FileKind::kDirectory) {
    refuse(kPathFileAccessError, file_failure_detail(shown, file.path, "a directory, not a file"));
  }
  if (fifo) return {OutputTarget::Kind::kFifo, file.path};
  if (kind == os::FileKind::kRegular) return {OutputTarget::Kind::kReplaces, file.path};
  return {OutputTarget::Kind::kDevice, file.path};
}

}  // namespace

OutputTarget check_output_path(std::string_view path, CallSite site) {
  note_call_site(site);
  // The open's steps in its order, so that the first rule a path breaks is
  // the one reported.
  if (path.empty()) raise_failure(kBadFileNameOrNumber);
  const std::string shown = shown_path(path);
  // Failures raised without their own detail (a wildcard, KYBD:) still show the path; a path that
  // passes clears it at the end.
  set_failure_detail(shown);
  DeviceName device = colon_device_of(path);
  if (device == DeviceName::kUnavailable) {
    refuse(kDeviceUnavailable, shown + " (a device this system has not got)");
  }
  NormalisedPath normalised;
  // Only a path without a colon device is normalised; a reserved name such as NUL can still make
  // it a device here.
  if (device == DeviceName::kNone) {
    normalised = normalise_path(path);
    if (normalised.has_wildcard) raise_failure(kBadFileName);
    device = reserved_device_of(normalised.full);
  }
  // The keyboard only gives bytes.
  if (device == DeviceName::kKeyboard) raise_failure(kBadFileMode);
  OutputTarget target;
  switch (device) {
    case DeviceName::kUnavailable:
      refuse(kDeviceUnavailable, shown + " (a device this system has not got)");
    case DeviceName::kScreen:
    case DeviceName::kConsole:
      target = {OutputTarget::Kind::kConsole, "standard output"};
      break;
    case DeviceName::kNull:
      // NUL goes to the host's null device, treated as found, so it gets the same write probe as
      // any existing file.
      target = check_host_file({HostFile::Status::kFound, os::kNullDevicePath, 0, {}}, shown);
      break;
    case DeviceName::kKeyboard:
    case DeviceName::kNone:
      target = check_host_file(locate_on_host(normalised), shown);
      break;
  }
  clear_failure_detail();
  return target;
}

}  // namespace felt
