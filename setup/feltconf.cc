#include "setup/feltconf.h"

#include <array>
#include <string_view>

#include "common/files/channels.h"
#include "common/statements/prompted_input.h"
#include "common/statements/text_output.h"
#include "common/texts/string_functions.h"

namespace felt {

const ProgramInfo kFeltconfProgram{"FELTCONF", 0x2C14, true};

namespace {

constexpr int kChannel = 2;
constexpr std::string_view kDefaultConfigPath = "felt.cfg";

constexpr std::size_t kConfigLines = 7;

// Asks question `number`; an empty answer takes the default at once, before
// the next question is asked.
Text ask(int number, std::string_view prompt, std::string_view default_answer = "",
         CallSite site = CallSite::current()) {
  Text answer = prompted_input(prompt, number, site);
  if (answer.empty() && !default_answer.empty()) answer = make_text(default_answer);
  return answer;
}

// An answer holding a comma would read back as two fields and shift every
// later line, so it goes between double quotes; prompted input keeps a
// comma only from a quoted answer, which cannot hold a double quote, so the
// quoted form always reads back whole.
void write_line(const Text& answer, CallSite site = CallSite::current()) {
  select_channel(kChannel, site);
  if (answer.find(',') == std::string_view::npos) {
    put_item(answer, Separator::kEnd, site);
  } else {
    put_item(concat(concat("\"", answer, site), "\"", site), Separator::kEnd, site);
  }
}

}  // namespace

void feltconf_main_routine() {
  // Each question is a call of its own, so a failure report tells which
  // question the input ended at.
  Text config_path = ask(1, "Name of CFG. File", kDefaultConfigPath);
  std::array<Text, kConfigLines> lines;
  lines[0] = ask(2, "Enter DROPFILE path and filename");
  lines[1] = ask(3, "BBS Name");
  lines[2] = ask(4, "Sysop First Name");
  lines[3] = ask(5, "Sysop Last Name");
  lines[4] = ask(6, "Path & Filename for Ansi Bulletin", "bull.ans");
  lines[5] = ask(7, "Path & Filename for Asci Bulletin", "bull.asc");
  lines[6] = ask(8, "Challenges/Day (2 or 3 rec.)");
  // Nothing is opened before the last answer is in: a dialogue broken off
  // leaves an existing configuration untouched.
  open_channel(config_path, kChannel, kDefaultRecordLength, ChannelMode::kOutput);
  for (const Text& line : lines) write_line(line);
  close_channels({kChannel});
}

}  // namespace felt
