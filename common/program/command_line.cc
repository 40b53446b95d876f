/*
 * Joins the arguments into a command tail, keeps one tail in a file-scope string, and reads it
 * back trimmed and made capital.
 */
#include "common/program/command_line.h"

#include "common/chars/capitals.h"

namespace felt {
namespace {
std::string g_tail;
}

std::string command_tail_of(int argc, const char* const* argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

void set_command_tail(std::string_view tail) { g_tail = tail; }

Text command_line_text() {
  Text text;
  std::size_t i = 0;
  while (i < g_tail.size() && g_tail[i] == ' ') ++i;
  for (; i < g_tail.size() && g_tail[i] != '\r' && g_tail[i] != '\0'; ++i) {
    text.push_back(to_capital(g_tail[i]));
  }
  return text;
}

}  // namespace felt
