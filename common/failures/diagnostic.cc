/*
 * Keeps three pieces of process-wide state for the diagnostic line: the program name (initially
 * "felt"), the failure detail and a noted failed field. The field reader notes a field, and the
 * caller takes it and sets the detail. clear_failure_detail forgets both. write_diagnostic
 * prefixes the name and sends one line to standard error. shown_text turns control bytes into
 * caret pairs and cuts the text at 40 shown characters.
 */
#include "common/failures/diagnostic.h"

#include <algorithm>
#include <utility>

#include "common/os/os.h"

namespace felt {
namespace {

std::string g_program = "felt";
std::string g_detail;
std::optional<FailedField> g_failed_field;

}  // namespace

void set_diagnostic_program(std::string_view name) { g_program = name; }

// The whole line is built first and written with a single call.
void write_diagnostic(std::string_view text) {
  std::string line = g_program;
  line += ": ";
  line += text;
  line += '\n';
  os::write_standard_error(line);
}

void set_failure_detail(std::string detail) { g_detail = std::move(detail); }

const std::string& failure_detail() { return g_detail; }

void clear_failure_detail() {
  g_detail.clear();
  g_failed_field.reset();
}

void note_failed_field(FailedField field) { g_failed_field = std::move(field); }

std::optional<FailedField> take_failed_field() {
  // exchange hands back the field and leaves nothing behind, so a second take gives nullopt.
  return std::exchange(g_failed_field, std::nullopt);
}

std::string failure_diagnostic(std::string_view failure_text, std::string_view detail) {
  std::string line(failure_text);
  if (!detail.empty()) {
    line += ": ";
    line += detail;
  }
  return line;
}

namespace {

bool is_control(unsigned char byte) { return byte < 32 || byte == 127; }

}  // namespace

std::string shown_text(std::string_view text) {
  // Most texts, a path or a name of a few characters, are shown as they are.
  if (text.size() <= kMostShownCharacters && std::none_of(text.begin(), text.end(), [](char c) {
        return is_control(static_cast<unsigned char>(c));
      })) {
    return std::string(text);
  }
  std::string shown;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool control = is_control(byte);
    // A caret pair counts as two shown characters against the 40 allowed.
    const std::size_t width = control ? 2 : 1;
    // The check comes before anything is appended, so a pair is never split. With 39 x's and then
    // ESC, 39 + 2 > 40, so the result is 39 x's and "...". With 41 x's, the 41st gives 40 + 1 >
    // 40, so the result is 40 x's and "...".
    if (characters + width > kMostShownCharacters) {
      shown += "...";
      break;
    }
    if (control) {
      shown += '^';
      // The caret form: 0 -> @, 27 -> [, 31 -> _, 127 -> ?.
      shown += static_cast<char>(byte ^ 0x40);
    } else {
      shown += text[i];
    }
    characters += width;
  }
  return shown;
}

}  // namespace felt
