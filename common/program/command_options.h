// The words that ask a program about itself instead of running it: help and
// version. They are answered only when the whole command tail is exactly one
// of them, before the program frame starts, so that no file is ever opened.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace felt {

enum class CommandOption { kNone, kHelp, kVersion };

// What the whole command tail asks for: "--help" and "/?" ask for help,
// "--version" for the version; anything else, even " --help", is kNone.
CommandOption command_option_of(std::string_view tail);

// How a program answers its command tail.
struct CommandUsage {
  std::string_view program;  // "feltrank", as the sysop types it
  std::string_view usage;    // the help text, lines ended by line feeds
  // True for a program that takes no arguments and must not run with any:
  // it replaces files that a stray argument must never reach.
  bool refuses_arguments;
};

extern const CommandUsage kFeltrankUsage;
extern const CommandUsage kFeltconfUsage;
extern const CommandUsage kFeltwipeUsage;

// Exit statuses of an answered command tail.
constexpr int kExitAnswered = 0;
constexpr int kExitUsage = 2;          // arguments refused: usage on standard error
constexpr int kExitOutputRefused = 1;  // the answer could not be written

// Answers `tail` for `usage`'s program: the help or the version on standard
// output (status 0), or, for a program that refuses arguments and is given
// any other non-empty tail, the usage on standard error (status 2). Gives
// nothing when the program should run as usual.
std::optional<int> answer_command_options(const CommandUsage& usage, std::string_view tail);

// The answer to --version: "feltrank (Velvet Felt) 1.0.0" and the licence
// line, each ended by a line feed.
std::string version_text(const CommandUsage& usage);

}  // namespace felt
