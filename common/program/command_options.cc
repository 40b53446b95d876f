/*
 * Reads a program's command tail into help, version, a check, a plain run or a mistaken option,
 * and answer_command_line acts on that reading. Help and version are written to standard output
 * and end the program with a status; a mistake or unwanted arguments write the refusal and the
 * whole usage text to standard error with kExitUsage. Anything else comes back as a request
 * holding the tail for the program to read, with leading blanks still in it.
 */
#include "common/program/command_options.h"

#include "common/failures/diagnostic.h"
#include "common/os/os.h"
#include "common/program/command_line.h"
#include "felt_version.h"

namespace felt {

// The usage text is written whole for --help and after every refusal; its first line is what
// usage_line returns.
const CommandUsage kFeltrankUsage{
    "feltrank",
    "Usage: feltrank [--check] CONFIG-FILE\n"
    "Ranks the players of PLAYERIN.DAT in the working directory and writes the\n"
    "top ten as the colour bulletin named on line 5 of CONFIG-FILE and the\n"
    "plain-text bulletin named on line 6.\n"
    "\n"
    "  --check      read CONFIG-FILE and PLAYERIN.DAT as a run does and check\n"
    "               that both bulletins can be written, changing nothing; list\n"
    "               the files and the top ten on standard output\n"
    "  --help, /?   show this help\n"
    "  --version    show the version\n"
    "\n"
    "A configuration whose name begins with - is given as ./-NAME.\n"
    "Exit status: 0 after a normal end, 1 after a failure (the report on\n"
    "standard output, which file and where on standard error), 2 after a\n"
    "mistaken option (this help on standard error).\n"
    "Drives: FELT_DRIVE_A to FELT_DRIVE_Z name a drive's host directory.\n"
    "See feltrank(1).\n",
    false, true};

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
    "Exit status: 0 after a normal end, 1 after a failure, 2 after a mistaken\n"
    "option (this help on standard error), 130 after Ctrl+C.\n"
    "See feltconf(1).\n",
    false, false};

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
    true, false};

// With no newline, find gives npos and substr keeps the whole text.
std::string_view usage_line(const CommandUsage& usage) {
  return usage.usage.substr(0, usage.usage.find('\n'));
}

// Only the whole tail matches: " --help" or "--help x" is not help, and mistaken_word later flags
// its "--help" word.
CommandOption command_option_of(std::string_view tail) {
  if (tail == "--help" || tail == "/?") return CommandOption::kHelp;
  if (tail == "--version") return CommandOption::kVersion;
  return CommandOption::kNone;
}

std::string version_text(const CommandUsage& usage) {
  std::string text(usage.program);
  // FELT_VERSION is a string literal joined to the neighbouring literals at compile time.
  text += " (Velvet Felt) " FELT_VERSION "\n";
  text += "Copyright (c) 2026 the Velvet Felt developers. MIT licence.\n";
  return text;
}

namespace {

constexpr std::string_view kCheckWord = "--check";

// The tail from its first word on: " felt.cfg" -> "felt.cfg".
std::string_view from_first_word(std::string_view tail) {
  // A tail of blanks only, or an empty one, gives an empty view.
  std::size_t start = tail.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string_view{} : tail.substr(start);
}

// The word at the start of `text` (which starts with no blank).
std::string_view first_word(std::string_view text) { return text.substr(0, text.find(' ')); }

// The word that makes `tail` a mistaken option, if any: its first word
// when that begins with "-", else the first word that begins with "--".
std::optional<std::string_view> mistaken_word(std::string_view tail) {
  std::string_view rest = from_first_word(tail);
  // A single "-" is mistaken only in the first word ("-x cfg" gives "-x"); in later words only
  // "--" is, so "felt.cfg -x" passes and "felt.cfg --x" does not.
  if (rest.starts_with('-')) return first_word(rest);
  while (!rest.empty()) {
    std::string_view word = first_word(rest);
    if (word.starts_with("--")) return word;
    // Steps past the word and then past the blanks after it, so runs of blanks between words never
    // yield an empty word.
    rest = from_first_word(rest.substr(word.size()));
  }
  return std::nullopt;
}

TailReading mistaken(std::string mistake) {
  TailReading reading;
  reading.kind = TailReading::Kind::kMistaken;
  reading.mistake = std::move(mistake);
  return reading;
}

TailReading mistaken_option(std::string_view word) {
  return mistaken("mistaken option \"" + shown_text(word) + "\"");
}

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

// Only the status is set; every other field keeps its default.
CommandRequest answered(int status) {
  CommandRequest request;
  request.answered = status;
  return request;
}

// "feltrank: mistaken option "--hlep"; nothing was changed", then the usage.
CommandRequest refuse(const CommandUsage& usage, std::string_view mistake) {
  std::string refusal(usage.program);
  refusal += ": ";
  refusal += mistake;
  refusal += "; nothing was changed\n";
  refusal += usage.usage;
  os::write_standard_error(refusal);
  return answered(kExitUsage);
}

}  // namespace

// Order matters: the exact help and version tails come first, then a leading --check for a usage
// that takes it, then the mistaken-word scan over the whole tail.
TailReading read_command_tail(const CommandUsage& usage, std::string_view tail) {
  TailReading reading;
  switch (command_option_of(tail)) {
    case CommandOption::kHelp:
      reading.kind = TailReading::Kind::kHelp;
      return reading;
    case CommandOption::kVersion:
      reading.kind = TailReading::Kind::kVersion;
      return reading;
    case CommandOption::kNone:
      break;
  }
  std::string_view words = from_first_word(tail);
  if (usage.takes_check && first_word(words) == kCheckWord) {
    // What follows --check is read as the tail of a plain run.
    std::string_view rest = words.substr(kCheckWord.size());
    // "--check" alone or followed only by blanks has no file to check.
    if (from_first_word(rest).empty()) return mistaken("--check needs a configuration file");
    if (std::optional<std::string_view> word = mistaken_word(rest)) return mistaken_option(*word);
    reading.kind = TailReading::Kind::kCheck;
    reading.rest = rest;
    return reading;
  }
  if (std::optional<std::string_view> word = mistaken_word(tail)) return mistaken_option(*word);
  // The kind is left at its default, and the tail is passed on unchanged, leading blanks included.
  reading.rest = tail;
  return reading;
}

// Help and version are answered before the argument count is looked at, so a usage that refuses
// arguments still shows its help for "--help".
CommandRequest answer_command_line(const CommandUsage& usage, int argc, const char* const* argv) {
  const std::string tail = command_tail_of(argc, argv);
  const TailReading reading = read_command_tail(usage, tail);
  switch (reading.kind) {
    case TailReading::Kind::kHelp:
      // A help text that could not be written in full ends with kExitOutputRefused instead of
      // kExitAnswered.
      return answered(write_all(os::kStdout, usage.usage) ? kExitAnswered : kExitOutputRefused);
    case TailReading::Kind::kVersion:
      return answered(write_all(os::kStdout, version_text(usage)) ? kExitAnswered
                                                                  : kExitOutputRefused);
    case TailReading::Kind::kMistaken:
    case TailReading::Kind::kRun:
    case TailReading::Kind::kCheck:
      break;
  }
  // The count decides, not the joined tail: `feltwipe "$DIR"` with DIR
  // unset gives one empty argument and an empty tail.
  if (usage.refuses_arguments && argc > 1) return refuse(usage, "takes no arguments");
  // Reached only after the argument-count refusal, so for a usage that refuses arguments the
  // count's message wins over a mistaken option.
  if (reading.kind == TailReading::Kind::kMistaken) return refuse(usage, reading.mistake);
  CommandRequest request;
  // The request's tail is an owned copy, because reading.rest views the local tail string, which
  // ends with this call.
  request.check = reading.kind == TailReading::Kind::kCheck;
  request.tail = std::string(reading.rest);
  return request;
}

}  // namespace felt
