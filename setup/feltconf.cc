#include "setup/feltconf.h"

#include <array>
#include <string_view>

#include "common/channels.h"
#include "common/prompted_input.h"
#include "common/text_output.h"

namespace felt {

const ProgramInfo kFeltconfProgram{"FELTCONF", 0x2C14, true};

namespace {

constexpr int kChannel = 2;
constexpr std::string_view kDefaultConfigPath = "felt.cfg";

struct Question {
  std::string_view prompt;
  std::string_view default_answer;  // for an empty answer; "" for none
};

// The configuration file's seven lines, in file order.
constexpr std::array<Question, 7> kLineQuestions = {{
    {"Enter DROPFILE path and filename", ""},
    {"BBS Name", ""},
    {"Sysop First Name", ""},
    {"Sysop Last Name", ""},
    {"Path & Filename for Ansi Bulletin", "bull.ans"},
    {"Path & Filename for Asci Bulletin", "bull.asc"},
    {"Challenges/Day (2 or 3 rec.)", ""},
}};

// Asks one question; an empty answer takes the default at once, before the
// next question is asked.
Text ask(std::string_view prompt, std::string_view default_answer, CallSite site) {
  Text answer = prompted_input(prompt, site);
  if (answer.empty() && !default_answer.empty()) answer = make_text(default_answer);
  return answer;
}

// An answer holding a comma would read back as two fields and shift every
// later line, so it goes between double quotes; prompted input keeps a
// comma only from a quoted answer, which cannot hold a double quote, so the
// quoted form always reads back whole.
void write_line(const Text& answer) {
  select_channel(kChannel);
  if (answer.find(',') == Text::npos) {
    put_item(std::string_view(answer.data(), answer.size()), Separator::kEnd);
  } else {
    Text quoted = make_text("\"");
    quoted += answer;
    quoted += '"';
    put_item(std::string_view(quoted.data(), quoted.size()), Separator::kEnd);
  }
}

}  // namespace

void feltconf_main_routine() {
  Text config_path = ask("Name of CFG. File", kDefaultConfigPath, CallSite::current());
  std::array<Text, kLineQuestions.size()> lines;
  for (std::size_t i = 0; i < kLineQuestions.size(); ++i) {
    lines[i] = ask(kLineQuestions[i].prompt, kLineQuestions[i].default_answer, CallSite::current());
  }
  // Nothing is opened before the last answer is in: a dialogue broken off
  // leaves an existing configuration untouched.
  open_channel(std::string_view(config_path.data(), config_path.size()), kChannel,
               kDefaultRecordLength, ChannelMode::kOutput);
  for (const Text& line : lines) write_line(line);
  close_channels({kChannel});
  end_program();
}

}  // namespace felt
