/*
 * Runs feltconf: when the command line is answered outright, its status is returned at once;
 * otherwise the tail is stored and the dialogue runs inside the program frame.
 */
#include "common/program/command_line.h"
#include "common/program/command_options.h"
#include "common/program/program_frame.h"
#include "setup/feltconf.h"

int main(int argc, char** argv) {
  felt::CommandRequest request = felt::answer_command_line(felt::kFeltconfUsage, argc, argv);
  if (request.answered) return *request.answered;
  felt::set_command_tail(request.tail);
  return felt::run_program(felt::kFeltconfProgram, felt::feltconf_main_routine);
}
