/*
 * Starts feltrank: when `answer_command_line` has already answered the command line, it returns
 * that status at once; otherwise it keeps the tail and runs the check or the main routine in the
 * program frame.
 */
#include "common/program/command_line.h"
#include "common/program/command_options.h"
#include "common/program/program_frame.h"
#include "rank/feltrank.h"

int main(int argc, char** argv) {
  felt::CommandRequest request = felt::answer_command_line(felt::kFeltrankUsage, argc, argv);
  if (request.answered) return *request.answered;
  felt::set_command_tail(request.tail);
  return felt::run_program(felt::kFeltrankProgram, request.check ? felt::feltrank_check_routine
                                                                 : felt::feltrank_main_routine);
}
