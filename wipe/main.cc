#include "common/program/command_line.h"
#include "common/program/command_options.h"
#include "common/program/program_frame.h"
#include "wipe/feltwipe.h"

int main(int argc, char** argv) {
  std::string tail = felt::command_tail_of(argc, argv);
  if (auto answered = felt::answer_command_options(felt::kFeltwipeUsage, tail)) return *answered;
  felt::set_command_tail(tail);
  return felt::run_program(felt::kFeltwipeProgram, felt::feltwipe_main_routine);
}
