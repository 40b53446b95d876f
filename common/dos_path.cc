// Placeholder until the path rules land: upper-cases the path and finds it
// relative to the working directory as given.
#include "common/dos_path.h"

#include "common/failures.h"
#include "common/os.h"

namespace felt {

NormalisedPath normalise_path(std::string_view path) {
  NormalisedPath result;
  os::current_system().working_directory(result.host_base);
  std::string component;
  for (char c : path) {
    if (c == '/' || c == '\\') {
      if (!component.empty()) result.components.push_back(component);
      component.clear();
    } else {
      component.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
    }
  }
  if (!component.empty()) result.components.push_back(component);
  result.full = "C:";
  for (const std::string& name : result.components) result.full += "\\" + name;
  return result;
}

HostFile locate_on_host(const NormalisedPath& path) {
  std::string host = path.host_base;
  for (const std::string& name : path.components) host += "/" + name;
  os::FileKind kind;
  int error = os::current_system().kind_of_path(host, kind);
  return {error == 0 ? HostFile::Status::kFound : HostFile::Status::kMissing, host, 0};
}

}  // namespace felt
