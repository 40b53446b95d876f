/*
 * Parses the command line, then either exits with the parser's answer or stores the leftover
 * arguments and runs feltwipe's main routine.
 */
#include "common/program/command_line.h"
#include "common/program/command_options.h"
#include "common/program/program_frame.h"
#include "wipe/feltwipe.h"

int main(int argc, char** argv) {
  felt::CommandRequest request = felt::answer_command_line(felt::kFeltwipeUsage, argc, argv);
  if (request.answered) return *request.answered;
  felt::set_command_tail(request.tail);
  return felt::run_program(felt::kFeltwipeProgram, felt::feltwipe_main_routine);
}
