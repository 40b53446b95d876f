// The main routine of feltrank.
#pragma once

#include "common/program/program_frame.h"

namespace felt {

extern const ProgramInfo kFeltrankProgram;

// Runs the main routine; ends through end_program or a failure.
void feltrank_main_routine();

}  // namespace felt
