// What a program's command line asks for before the program frame starts:
// help or the version (answered at once), a mistaken option (refused at
// once, with the usage on standard error), feltrank's check, or a plain run.
// Whatever is answered or refused, no file is ever opened.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace felt {

enum class CommandOption { kNone, kHelp, kVersion };

// What the whole command tail asks for: "--help" and "/?" ask for help,
// "--version" for the version; anything else, even " --help", is kNone.
CommandOption command_option_of(std::string_view tail);

// How a program answers its command line.
struct CommandUsage {
  std::string_view program;  // "feltrank", as the sysop types it
  std::string_view usage;    // the help text, lines ended by line feeds
  // True for a program that takes no arguments and must not run with any:
  // it replaces files that a stray argument must never reach.
  bool refuses_arguments;
  // True for the program that takes "--check CONFIG-FILE" (feltrank).
  bool takes_check;
};

extern const CommandUsage kFeltrankUsage;
extern const CommandUsage kFeltconfUsage;
extern const CommandUsage kFeltwipeUsage;

// The usage text's first line: "Usage: feltrank [--check] CONFIG-FILE".
std::string_view usage_line(const CommandUsage& usage);

// Exit statuses of an answered command line.
constexpr int kExitAnswered = 0;
constexpr int kExitUsage = 2;          // arguments refused: usage on standard error
constexpr int kExitOutputRefused = 1;  // the answer could not be written

// How a command tail reads. Its words are its parts between blanks (byte 32
// only), leading blanks dropped. A tail whose first word begins with "-",
// or that holds a word beginning with "--", is a mistaken option, unless it
// is exactly one of the options alone or, where the program takes it,
// "--check" as its first word followed by a configuration, which must
// read as a plain run would: a configuration named "-old.cfg" is given as
// "./-old.cfg". Words beginning with "/" are paths, as they always were.
//   "felt.cfg"            -> kRun, "felt.cfg"
//   "--check  felt.cfg"   -> kCheck, "felt.cfg"
//   "felt.cfg --dry-run"  -> kMistaken, mistaken option "--dry-run"
//   "--check"             -> kMistaken, --check needs a configuration file
struct TailReading {
  enum class Kind { kRun, kCheck, kHelp, kVersion, kMistaken };
  Kind kind = Kind::kRun;
  // kRun: the whole tail; kCheck: what follows the word --check.
  std::string_view rest;
  // kMistaken: what the line before the usage says is wrong.
  std::string mistake;
};
TailReading read_command_tail(const CommandUsage& usage, std::string_view tail);

// What the command line asks the program to do.
struct CommandRequest {
  // The exit status when it was answered or refused without a run.
  std::optional<int> answered;
  bool check = false;  // check instead of running (feltrank --check)
  // The tail that the command-line text is taken from: the arguments
  // joined by blanks, less a leading --check.
  std::string tail;
};

// Answers the command line `argv` of `argc` words (the program's name
// first) for `usage`'s program: the help or the version on standard output
// (status 0); for a mistaken option, or for any argument at all to a
// program that refuses arguments (an empty one counts: it is what an unset
// shell variable gives), one line saying what is wrong and the usage on
// standard error (status 2). Otherwise gives what to run, and writes
// nothing.
CommandRequest answer_command_line(const CommandUsage& usage, int argc, const char* const* argv);

// The answer to --version: "feltrank (Velvet Felt) 1.0.0" and the licence
// line, each ended by a line feed.
std::string version_text(const CommandUsage& usage);

}  // namespace felt
