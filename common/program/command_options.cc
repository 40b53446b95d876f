#include "common/program/command_options.h"

#include "common/os/os.h"
#include "felt_version.h"

namespace felt {
namespace {

// Every byte or nothing: a help text cut short is worse than none.
bool write_all(int fd, std::string_view bytes) {
  os::System& system = os::current_system();
  std::size_t done = 0;
  while (done < bytes.size()) {
    long n = system.write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

const CommandUsage kFeltrankUsage{
    "feltrank",
    "Usage: feltrank CONFIG-FILE\n"
    "Ranks the players of PLAYERIN.DAT in the working directory and writes the\n"
    "top ten as the colour bulletin named on line 5 of CONFIG-FILE and the\n"
    "plain-text bulletin named on line 6.\n"
    "\n"
    "  --help, /?   show this help\n"
    "  --version    show the version\n"
    "\n"
    "Exit status: 0 after a normal end, 1 after a failure (the report on\n"
    "standard output, which file and why on standard error).\n"
    "Drives: FELT_DRIVE_A to FELT_DRIVE_Z name a drive's host directory.\n"
    "See feltrank(1).\n",
    false};

const CommandUsage kFeltconfUsage{
    "feltconf",
    "Usage: feltconf\n"
    "Asks eight questions on the console and writes the answers to the\n"
    "configuration file named by the first answer (default FELT.CFG).\n"
    "With standard input redirected, each byte acts as a key and a carriage\n"
    "return ends an answer.\n"
    "\n"
    "  --help, /?   show this help\n"
    "  --version    show the version\n"
    "\n"
    "Exit status: 0 after a normal end, 1 after a failure, 130 after Ctrl+C.\n"
    "See feltconf(1).\n",
    false};

const CommandUsage kFeltwipeUsage{
    "feltwipe",
    "Usage: feltwipe\n"
    "Replaces PLAYERIN.DAT and HISCORE.DAT in the working directory by fresh\n"
    "data files: The House with 1000, and Nobody with 0. It takes no\n"
    "arguments; given any, it touches nothing.\n"
    "\n"
    "  --help, /?   show this help\n"
    "  --version    show the version\n"
    "\n"
    "Exit status: 0 after a normal end, 1 after a failure, 2 when given\n"
    "arguments.\n"
    "See feltwipe(1).\n",
    true};

CommandOption command_option_of(std::string_view tail) {
  if (tail == "--help" || tail == "/?") return CommandOption::kHelp;
  if (tail == "--version") return CommandOption::kVersion;
  return CommandOption::kNone;
}

std::string version_text(const CommandUsage& usage) {
  std::string text(usage.program);
  text += " (Velvet Felt) " FELT_VERSION "\n";
  text += "Copyright (c) 2026 the Velvet Felt developers. MIT licence.\n";
  return text;
}

std::optional<int> answer_command_options(const CommandUsage& usage, std::string_view tail) {
  switch (command_option_of(tail)) {
    case CommandOption::kHelp:
      return write_all(os::kStdout, usage.usage) ? kExitAnswered : kExitOutputRefused;
    case CommandOption::kVersion:
      return write_all(os::kStdout, version_text(usage)) ? kExitAnswered : kExitOutputRefused;
    case CommandOption::kNone:
      break;
  }
  if (usage.refuses_arguments && !tail.empty()) {
    std::string refusal(usage.program);
    refusal += ": takes no arguments; nothing was changed\n";
    refusal += usage.usage;
    os::write_standard_error(refusal);
    return kExitUsage;
  }
  return std::nullopt;
}

}  // namespace felt
