// The diagnostic line: one line on standard error that says what the
// failure report on standard output cannot, such as which file a failure
// concerns and the operating system's reason. The report itself never
// changes; scripts and the game see the same bytes as before.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace felt {

// The program's name as the line starts with it: "feltrank".
void set_diagnostic_program(std::string_view name);

// Writes "<program>: <text>" and a line feed to standard error, at once.
// A refused write has nowhere to be reported and is dropped.
void write_diagnostic(std::string_view text);

// What the failure about to be raised concerns, for its diagnostic line:
// for example "PLAYERIN.DAT (no such file in /srv/bbs/felt)". Set just
// before raising; the program frame reads it when the failure ends the
// program, and `clear_failure_detail` forgets it, and the failed field too.
void set_failure_detail(std::string detail);
const std::string& failure_detail();
void clear_failure_detail();

// The field of a file that the failure about to be raised met: noted by the
// field reader as it raises a failure of its own, and taken by the code that
// knows which file and which record the field belongs to, which then sets
// the detail. Nothing is noted while reads succeed.
struct FailedField {
  // Where the field's first byte (after its leading blanks) stands, in
  // bytes from the file's start; where the data ended, when it ended first.
  std::uint64_t start = 0;
  std::string raw;      // the field's raw text, when its value was refused
  bool at_end = false;  // the data ended before the field began
};
void note_failed_field(FailedField field);
// The field noted for the failure on its way, if any; forgotten as it is
// given.
std::optional<FailedField> take_failed_field();

// The diagnostic line of a failure: "File not found: PLAYERIN.DAT (no such
// file in /srv/bbs/felt)", or the failure's text alone without a detail.
std::string failure_diagnostic(std::string_view failure_text, std::string_view detail);

// Most characters of text from a file (a name, a field, a path as given)
// that a diagnostic or a listing shows before it cuts the rest.
constexpr std::size_t kMostShownCharacters = 40;

// Text from a file as a diagnostic or a listing shows it, so that no byte of
// it can move the cursor, clear the screen or hide the rest of the line:
// each byte below 32 and byte 127 becomes ^ and a character (ESC -> "^[",
// 127 -> "^?"), and what follows the 40th shown character is cut and "..."
// stands for it. A ^ pair is never split. Bytes 128 to 255 stay as they are.
//   "Sam\x1b[2J" -> "Sam^[[2J";  41 x's -> 40 x's and "..."
std::string shown_text(std::string_view text);

}  // namespace felt
