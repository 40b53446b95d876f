// The diagnostic line: one line on standard error that says what the
// failure report on standard output cannot, such as which file a failure
// concerns and the operating system's reason. The report itself never
// changes; scripts and the game see the same bytes as before.
#pragma once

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
// program, and `clear_failure_detail` forgets it.
void set_failure_detail(std::string detail);
const std::string& failure_detail();
void clear_failure_detail();

// The diagnostic line of a failure: "File not found: PLAYERIN.DAT (no such
// file in /srv/bbs/felt)", or the failure's text alone without a detail.
std::string failure_diagnostic(std::string_view failure_text, std::string_view detail);

}  // namespace felt
