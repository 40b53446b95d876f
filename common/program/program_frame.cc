#include "common/program/program_frame.h"

#include <cstdio>
#include <new>
#include <optional>
#include <string>

#include "common/chars/capitals.h"
#include "common/console/console.h"
#include "common/console/console_key_event.h"
#include "common/failures/diagnostic.h"
#include "common/failures/failures.h"
#include "common/files/channels.h"
#include "common/files/drive_map.h"
#include "common/os/os.h"
#include "common/texts/text_store.h"

namespace felt {
namespace {

constexpr std::string_view kPauseText = "Hit any key to return to system";
constexpr std::string_view kBreakText = "*Break*";

// Thrown by `end_program`, caught by the frame.
struct NormalEnd {};

enum class Ending { kNormal, kFailure, kBreak };

// The report's bytes exactly as they are, line ends included, at once and
// unbuffered: nothing of it waits in a buffer when the program ends. Every
// report ends with a line end, so the console stands at column 0 after it.
void write_unbuffered(const std::string& report) { console_write_raw(report, 0); }

// The report on standard output, and the diagnostic line on standard error
// with what the report cannot say (which file, and why).
void write_report(const ProgramInfo& program, int number) {
  write_unbuffered(
      failure_report(number, program.module_name, program.routine_block, noted_call_site_code()));
  write_diagnostic(failure_diagnostic(failure_text(number), failure_detail()));
  clear_failure_detail();
}

// "FELTRANK" -> "feltrank", the name the sysop types.
std::string program_name(std::string_view module_name) {
  std::string name;
  for (char c : module_name) {
    if (c == ' ') break;
    name += to_small(c);
  }
  return name;
}

// Closes every channel; a failure raised while closing is reported and the
// closing starts again. Each pass releases at least the channel that ended
// it, so this always ends.
void close_everything(const ProgramInfo& program, Ending& ending) {
  for (;;) {
    try {
      close_channels({});
      return;
    } catch (const Failure& failure) {
      ending = Ending::kFailure;
      write_report(program, failure.number);
    }
  }
}

// Any key ends the pause: on a console that gives key events a cursor or
// function key too, but not a modifier pressed alone or a key released.
void wait_for_one_key(os::System& system) {
  if (system.reads_key_events(os::kStdin)) {
    ConsoleKeyEvent event;
    while (system.read_key_event(os::kStdin, event) == 0 && !key_of_event(event)) {
    }
    return;
  }
  std::uint8_t key;
  system.read(os::kStdin, &key, 1);
}

void pause_for_key() {
  os::System& system = os::current_system();
  console_line_end();
  console_write_text(kPauseText);
  system.discard_typed_ahead(os::kStdin);
  if (system.enter_raw_mode(os::kStdin) == 0) wait_for_one_key(system);
  system.restore_terminal();
  console_line_end();
}

}  // namespace

std::string failure_report(int number, std::string_view module_name, std::uint16_t routine_block,
                           std::uint16_t call_site_code) {
  char location[10];
  std::snprintf(location, sizeof location, "%04X:%04X", routine_block, call_site_code);
  std::string module(module_name.substr(0, 8));
  module.resize(8, ' ');
  std::string report = "\r\n";
  report += failure_text(number);
  report += " in module ";
  report += module;
  report += " at address ";
  report += location;
  report += "\r\n";
  return report;
}

std::string start_up_failure_report(std::string_view text) {
  std::string report = "\r\n";
  report += text;
  report += "\r\n";
  return report;
}

void end_program(CallSite site) {
  note_call_site(site);
  throw NormalEnd{};
}

int run_program(const ProgramInfo& program, const std::function<void()>& main_routine) {
  os::fill_closed_standard_descriptors();
  os::refuse_error_dialogs();
  os::System& system = os::current_system();
  // A failure before the main routine's first noted call shows the start.
  note_call_site(CallSite::current());
  set_diagnostic_program(program_name(program.module_name));
  clear_failure_detail();
  reset_channels();
  console_start();
  os::clear_break_request();
  os::end_run_on_termination_signals(program_name(program.module_name));
  os::ignore_pipe_and_file_size_signals();
  if (program.takes_break_keys) {
    os::catch_break_signals();
  } else {
    os::ignore_interrupt_signals();
  }
  os::restore_terminal_on_crash_signals();
  // Every path the run opens is resolved through one reading of the map.
  DriveMapCache drive_map_cache;
  if (!text_store_can_reserve()) {
    // Nothing has run yet: no channel to close and no pause for a key.
    write_unbuffered(start_up_failure_report(failure_text(kOutOfMemory)));
    write_diagnostic("Out of memory: the text store cannot be had");
    system.restore_terminal();
    return kExitFailure;
  }
  if (std::optional<std::string> problem = drive_map_problem()) {
    // Every relative path would be lost: stop before anything is opened.
    write_unbuffered(start_up_failure_report(failure_text(kPathNotFound)));
    write_diagnostic(failure_diagnostic(failure_text(kPathNotFound), *problem));
    system.restore_terminal();
    return kExitFailure;
  }
  bool both_console = system.is_terminal(os::kStdin) && system.is_terminal(os::kStdout);

  Ending ending = Ending::kNormal;
  try {
    main_routine();
  } catch (const NormalEnd&) {
  } catch (const BreakRequest&) {
    ending = Ending::kBreak;
    console_write_text(kBreakText);
  } catch (const Failure& failure) {
    ending = Ending::kFailure;
    write_report(program, failure.number);
  } catch (const std::bad_alloc&) {
    ending = Ending::kFailure;
    write_report(program, kOutOfMemory);
  }
  close_everything(program, ending);
  // Only where someone can answer: a scheduled task's console may be one
  // that nobody sees.
  if (ending != Ending::kNormal && both_console && system.interactive_window_station()) {
    pause_for_key();
  }
  system.restore_terminal();
  switch (ending) {
    case Ending::kNormal:
      return kExitNormal;
    case Ending::kFailure:
      return kExitFailure;
    case Ending::kBreak:
      return kExitBreak;
  }
  return kExitFailure;
}

}  // namespace felt
