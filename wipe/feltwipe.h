// The main routine of feltwipe.
#pragma once

#include "common/program/program_frame.h"

namespace felt {

extern const ProgramInfo kFeltwipeProgram;

// Runs the main routine; ends through end_program or a failure.
void feltwipe_main_routine();

}  // namespace felt
