// The main routine of feltconf.
#pragma once

#include "common/program/program_frame.h"

namespace felt {

extern const ProgramInfo kFeltconfProgram;

// Runs the main routine; ends through end_program or a failure.
void feltconf_main_routine();

}  // namespace felt
