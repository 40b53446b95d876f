#include "common/command_line.h"
#include "common/program_frame.h"
#include "rank/feltrank.h"

int main(int argc, char** argv) {
  felt::set_command_tail(felt::command_tail_of(argc, argv));
  return felt::run_program(felt::kFeltrankProgram, felt::feltrank_main_routine);
}
