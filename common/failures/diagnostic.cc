#include "common/failures/diagnostic.h"

#include "common/os/os.h"

namespace felt {
namespace {

std::string g_program = "felt";
std::string g_detail;

}  // namespace

void set_diagnostic_program(std::string_view name) { g_program = name; }

void write_diagnostic(std::string_view text) {
  std::string line = g_program;
  line += ": ";
  line += text;
  line += '\n';
  os::write_standard_error(line);
}

void set_failure_detail(std::string detail) { g_detail = std::move(detail); }

const std::string& failure_detail() { return g_detail; }

void clear_failure_detail() { g_detail.clear(); }

std::string failure_diagnostic(std::string_view failure_text, std::string_view detail) {
  std::string line(failure_text);
  if (!detail.empty()) {
    line += ": ";
    line += detail;
  }
  return line;
}

}  // namespace felt
