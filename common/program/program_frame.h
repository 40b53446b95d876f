// How a program starts, runs its main routine and ends: normally, through
// the failure path, or through the break. The frame alone catches failures.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/failures/call_site.h"
#include "common/failures/end_requests.h"

namespace felt {

// Exit statuses: a failure must never look like success to a script.
constexpr int kExitNormal = 0;
constexpr int kExitFailure = 1;
constexpr int kExitBreak = 130;
// Plus the signal's number, after a termination signal (ended from its
// handler, os.h).
constexpr int kExitSignalBase = 128;

struct ProgramInfo {
  std::string_view module_name;  // FELTRANK, FELTCONF or FELTWIPE
  std::uint16_t routine_block;   // first half of every failure location
  bool takes_break_keys;         // only the setup dialogue can be broken off
};

// Runs the start-up, `main_routine` and the ending sequence, and gives the
// exit status: kExitNormal, kExitFailure after a failure report or a
// start-up failure ("Out of memory" when the text store cannot be had),
// or kExitBreak. Never exits the process itself, so tests can run a whole
// program in-process; only a termination signal ends the process at once,
// with kExitSignalBase + its number.
int run_program(const ProgramInfo& program, const std::function<void()>& main_routine);

// Ends the program normally from anywhere in the main routine: every
// channel closed, exit status 0. A main routine that returns ends the same
// way and costs no unwinding, so a routine whose last statement is its end
// simply returns.
[[noreturn]] void end_program(CallSite site = CallSite::current());

// The failure report: line end, text, " in module ", the 8-character module
// name, " at address ", the location, line end.
std::string failure_report(int number, std::string_view module_name, std::uint16_t routine_block,
                           std::uint16_t call_site_code);

// The short report of a failure found before the main routine runs: line
// end, `text`, line end, with no location.
std::string start_up_failure_report(std::string_view text);

}  // namespace felt
