// The command-line text: the program's arguments, joined by single blanks as
// they would stand in the command tail, with leading blanks removed and the
// letters a to z made capital.
#pragma once

#include <string>
#include <string_view>

#include "common/texts/text_store.h"

namespace felt {

// The command tail that the arguments stand for: argv[1..] joined by blanks.
std::string command_tail_of(int argc, const char* const* argv);

// Keeps the command tail for `command_line_text`.
void set_command_tail(std::string_view tail);

// The kept tail from its first non-blank byte up to the first carriage
// return or NUL, a to z made A to Z; tabs and inner and trailing blanks stay.
// " felt.cfg" -> "FELT.CFG"; "" -> "".
Text command_line_text();

}  // namespace felt
